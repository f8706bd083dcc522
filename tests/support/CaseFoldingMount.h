// A folder that takes names differing only in letter case for one entry, on
// a small file system made for the test inside a test folder: an ext4 image
// made with casefold, loop-mounted, with the casefold attribute on a folder
// of it (the kernel's own folding); or else a FAT image mounted through FUSE
// (fusefat), which says nothing of its folding and gives each spelling of a
// name its own file number. Both need root and the tools; reason() says why
// neither could be had. POSIX (Linux) test support.
#pragma once

#include <sys/vfs.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class CaseFoldingMount {
public:
    enum class Kind { none, ext4Casefold, fuseFat };

    // `under` is an empty folder of the test's, ending with a slash.
    explicit CaseFoldingMount(const std::string& under) : mountPoint_(under + "mnt")
    {
        if (geteuid() != 0) {
            reason_ = "mounting a file system for the test needs root";
            return;
        }
        std::filesystem::create_directory(mountPoint_);
        const std::string image = under + "fs.img";
        if (tryExt4(image))
            return;
        std::filesystem::remove(image);
        tryFuseFat(image);
    }

    ~CaseFoldingMount()
    {
        if (kind_ == Kind::ext4Casefold)
            unmount("umount " + mountPoint_);
        else if (kind_ == Kind::fuseFat)
            unmount("fusermount -u " + mountPoint_ + " || umount " + mountPoint_);
    }

    CaseFoldingMount(const CaseFoldingMount&) = delete;
    CaseFoldingMount& operator=(const CaseFoldingMount&) = delete;

    Kind kind() const { return kind_; }
    // The folding folder, ending with a slash; empty when there is none.
    const std::string& folder() const { return folder_; }
    const std::string& reason() const { return reason_; }

private:
    static bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

    bool tryExt4(const std::string& image)
    {
        if (!run("command -v mkfs.ext4 && command -v chattr")) {
            reason_ = "ext4 casefold: mkfs.ext4 or chattr is missing";
            return false;
        }
        if (!run("truncate -s 16M " + image + " && mkfs.ext4 -q -F -O casefold " + image)) {
            reason_ = "ext4 casefold: mkfs.ext4 -O casefold failed";
            return false;
        }
        if (!run("mount -o loop " + image + " " + mountPoint_)) {
            reason_ = "ext4 casefold: the loop mount failed (a kernel without CONFIG_UNICODE, or no loop device)";
            return false;
        }
        kind_ = Kind::ext4Casefold;
        const std::string folder = mountPoint_ + "/folded";
        if (!run("mkdir " + folder + " && chattr +F " + folder)) {
            reason_ = "ext4 casefold: chattr +F failed";
            unmount("umount " + mountPoint_);
            kind_ = Kind::none;
            return false;
        }
        folder_ = folder + "/";
        return true;
    }

    void tryFuseFat(const std::string& image)
    {
        if (!run("command -v fusefat && command -v mkfs.vfat")) {
            reason_ += "; FAT through FUSE: fusefat or mkfs.vfat (dosfstools) is missing";
            return;
        }
        if (!run("test -c /dev/fuse")) {
            reason_ += "; FAT through FUSE: no /dev/fuse";
            return;
        }
        if (!run("truncate -s 160M " + image + " && mkfs.vfat " + image) ||
            !run("fusefat -o rw+ " + image + " " + mountPoint_)) {
            reason_ += "; FAT through FUSE: the mount failed";
            return;
        }
        struct statfs mounted;
        constexpr unsigned long fuseMagic = 0x65735546ul;
        if (statfs(mountPoint_.c_str(), &mounted) != 0 || (unsigned long)mounted.f_type != fuseMagic) {
            reason_ += "; FAT through FUSE: nothing mounted";
            return;
        }
        kind_ = Kind::fuseFat;
        folder_ = mountPoint_ + "/";
    }

    void unmount(const std::string& command)
    {
        for (int attempt = 0; attempt < 50 && !run(command); ++attempt)
            usleep(100000);
    }

    std::string mountPoint_;
    std::string folder_;
    std::string reason_;
    Kind kind_ = Kind::none;
};
