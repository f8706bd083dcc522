// The programs against targets named through links that must not be
// followed as text: a link another user planted in a shared folder (refused,
// as the kernel refuses to follow it), and the names of open descriptors
// (/dev/fd/N, /proc/self/fd/N), whose link text is no name of the file they
// lead to (written through the name itself). Each case runs in a folder of
// its own, compared at every depth before and after the run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/BitmapBuilder.h"
#include "support/ChildRun.h"
#include "support/FolderSnapshot.h"
#include "support/TestSupport.h"
#include "support/ViewerSupport.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// What the converter prints for smallBitmap(). The cases compare whole outputs, so a change to
// that picture's size or depth has to be made here too.
const std::string smallLoading = "Loading a 2x2 8bits (256 colors) picture...\nReading palette...\n";
const std::string palettized = "Already palettized. Skip PALETTIZATION sequence!\n";

// The name is still in its "@" form here; the test turns it into the real path when it passes the
// whole message through withFolder. The accent is the single byte 0xE9, and the full stop after it
// ends the hex escape.
std::string planted(const std::string& output)
{
    return "ERREUR : '" + output + "' : lien symbolique d'un autre utilisateur dans un dossier partag\xE9.\n";
}

Bytes smallBitmap()
{
    BitmapBuilder bmp;
    bmp.size(2, 2, 8);
    bmp.pixels = {1, 2, 3, 4};
    return bmp.build();
}

struct User {
    uid_t uid;
    gid_t gid;
};

User nobody()
{
    // getpwnam gives null when the machine has no such account, and 65534 then stands in for both
    // ids. The entry belongs to the C library, so its two numbers are copied out at once.
    const passwd* entry = getpwnam("nobody");
    return entry != nullptr ? User{entry->pw_uid, entry->pw_gid} : User{65534, 65534};
}

// Owns no file and no folder here; the planter of the links.
constexpr uid_t otherUser = 12345;

// The text is stored in the link as it stands, and a relative one is resolved from the folder
// holding the link: "../victim/new.gp32" in pub leads to victim/new.gp32. lchown changes the link
// itself, where chown would change the file it leads to, and a group of -1 leaves the group alone.
// ASSERT_EQ returns from this function only, which is why it must return void.
void symlinkOwnedBy(const std::string& text, const std::string& link, uid_t owner)
{
    fs::create_symlink(text, link);
    ASSERT_EQ(lchown(link.c_str(), owner, gid_t(-1)), 0) << link;
}

// The folders of a machine with a shared folder: the victim's own folder and
// file, and links to that file in folders of every kind.
void makeSharedFolders(const TempDir& dir, const User& victim)
{
    const std::string at = dir.file("");
    // The victim has to pass through this folder to reach everything below it, so others need the
    // search bit.
    fs::permissions(at, fs::perms(0755));
    writeBytes(at + "a.bmp", smallBitmap());
    // Eight bytes are four 16-bit words, or two rows at the "--width 2" of the viewer's cases.
    writeBytes(at + "in.raw", Bytes(8, 0xFF));
    fs::create_directory(at + "victim");
    writeBytes(at + "victim/important.conf", {'s', 'e', 'c', 'r', 'e', 't'});
    // The victim owns both the folder and the file, so ordinary permissions would let a followed
    // link overwrite important.conf or create new.gp32. A refusal can then only come from the
    // program's look at the links, and the followed cases are able to write.
    ASSERT_EQ(chown((at + "victim").c_str(), victim.uid, victim.gid), 0);
    ASSERT_EQ(chown((at + "victim/important.conf").c_str(), victim.uid, victim.gid), 0);
    // Sticky and writable by all, as /tmp; writable by all only; sticky only.
    const std::pair<const char*, unsigned> folders[] = {{"pub", 01777}, {"open", 0777}, {"group", 01775}};
    for (const auto& [name, mode] : folders) {
        fs::create_directory(at + name);
        // The mode given at creation is cut down by the umask; chmod sets it exactly, sticky bit
        // included. The folders stay root's, which makes the link owned by uid 0 in pub a link of
        // the folder's owner.
        ASSERT_EQ(chmod((at + name).c_str(), mode), 0);
    }
    symlinkOwnedBy("../victim/important.conf", at + "pub/planted", otherUser);
    symlinkOwnedBy("../victim/new.gp32", at + "pub/dangling", otherUser);
    symlinkOwnedBy("../victim/important.conf", at + "pub/mine", victim.uid);
    symlinkOwnedBy("../victim/important.conf", at + "pub/owners", 0);
    // The same foreign link as in pub, in two folders that each lack one of the two conditions:
    // "open" has no sticky bit, and 01775 gives others no write permission.
    symlinkOwnedBy("../victim/important.conf", at + "open/planted", otherUser);
    symlinkOwnedBy("../victim/important.conf", at + "group/planted", otherUser);
    // The victim's own link, in the victim's own folder, leading on to the planted one.
    symlinkOwnedBy("../pub/planted", at + "victim/via", victim.uid);
}

// One run of a program in a fresh set of shared folders. An "@" in the arguments or the output
// stands for the case's own folder. Paths in changed are relative to that folder, and an empty set
// means that nothing may be altered or created.
struct LinkCase {
    const char* what;
    Program program;
    bool asVictim;  // run as the unprivileged victim, else as root
    std::vector<std::string> arguments;
    int status;
    std::string output;  // standard output and standard error
    std::set<std::string> changed;
};

}  // namespace

TEST(PlantedLinks, AreRefusedBeforeTheSourceIsReadAndOthersAreFollowed)
{
    // Giving a link to another uid and switching to the victim's ids both need root, so without it
    // the whole test is skipped.
    if (geteuid() != 0)
        GTEST_SKIP() << "links owned by another user, and a run as that user, can only be made by root";
    const Program C = Program::converter;
    const Program V = Program::viewer;
    const Program P = Program::paletteBuilder;
    // A link is refused when its folder is both sticky and writable by all, and its owner is
    // neither the running user nor the folder's owner. For pub/planted the link is 12345's, the
    // folder root's and the run the victim's or root's, so nothing matches. pub/mine matches the
    // user, pub/owners the folder. victim/via is harmless in itself but leads on to pub/planted,
    // so each link on the way counts. In the palette case x.idx must not appear either, although
    // its own name is fine.
    const LinkCase cases[] = {
        // Refused, whatever the link leads to, and before anything else is read.
        {"a link another user planted in a shared folder", C, true, {"-i", "@a.bmp", "-o", "@pub/planted"}, 1,
         planted("@pub/planted"), {}},
        {"root is refused too", C, false, {"-i", "@a.bmp", "-o", "@pub/planted"}, 1, planted("@pub/planted"), {}},
        {"a planted link to a file not made yet", C, true, {"-i", "@a.bmp", "-o", "@pub/dangling"}, 1,
         planted("@pub/dangling"), {}},
        {"a planted link further along the links", C, true, {"-i", "@a.bmp", "-o", "@victim/via"}, 1,
         planted("@victim/via"), {}},
        {"a palette through a planted link", C, true, {"-i", "@a.bmp", "-o", "@victim/x.idx", "-8", "-pgp32", "@pub/planted"},
         1, planted("@pub/planted"), {}},
        {"refused before the source is opened", C, true, {"-i", "@missing.bmp", "-o", "@pub/planted"}, 1,
         planted("@pub/planted"), {}},
        {"the same-file check comes first", C, true, {"-i", "@victim/important.conf", "-o", "@pub/planted"}, 1,
         "ERREUR : '@pub/planted' et '@victim/important.conf' sont le m\xEAme fichier.\n", {}},
        {"the viewer refuses it too", V, true, {"--width", "2", "@in.raw", "@pub/planted"}, 1,
         "gp32view: '@pub/planted' is a symbolic link of another user in a shared folder; it is not followed\n", {}},
        {"the palette builder refuses it too", P, true, {"@a.bmp", "-o", "@pub/planted"}, 1, planted("@pub/planted"),
         {}},

        // Followed, as the kernel would follow them.
        {"the user's own link", C, true, {"-i", "@a.bmp", "-o", "@pub/mine"}, 0, smallLoading,
         {"victim/important.conf"}},
        {"a link of the shared folder's owner", C, true, {"-i", "@a.bmp", "-o", "@pub/owners"}, 0, smallLoading,
         {"victim/important.conf"}},
        {"a folder writable by all but not sticky", C, true, {"-i", "@a.bmp", "-o", "@open/planted"}, 0,
         smallLoading, {"victim/important.conf"}},
        {"a sticky folder not writable by all", C, true, {"-i", "@a.bmp", "-o", "@group/planted"}, 0, smallLoading,
         {"victim/important.conf"}},
        {"a palette name without -8 is idle", C, true, {"-i", "@a.bmp", "-o", "@victim/x.gp32", "-pgp32", "@pub/planted"},
         0, "INFO : -pgp32 sans -8 : ignor\xE9.\n" + smallLoading, {"victim/x.gp32"}},
        {"the viewer follows the user's own link", V, true, {"--width", "2", "@in.raw", "@pub/mine"}, 0, "",
         {"victim/important.conf"}},
    };
    const User victim = nobody();
    for (const LinkCase& c : cases) {
        // A new folder for each case, because the followed links overwrite important.conf and the
        // next case needs it intact.
        TempDir dir;
        makeSharedFolders(dir, victim);
        const std::string folder = dir.file("");
        ChildRun run;
        run.program = c.program;
        for (const std::string& argument : c.arguments)
            run.arguments.push_back(withFolder(argument, folder));
        if (c.asVictim)
            run.prepare = [victim] {
                // The order matters: once setuid has given up root, the process may no longer
                // change its groups or its gid. _exit leaves without running the exit handlers or
                // flushing buffers inherited from the test process. No case expects status 99, so
                // a failed switch shows up as a wrong status.
                if (setgroups(0, nullptr) != 0 || setgid(victim.gid) != 0 || setuid(victim.uid) != 0)
                    _exit(99);
            };
        const FolderSnapshot before = snapshotOf(folder);
        const ChildOutcome outcome = runInChild(run);
        EXPECT_EQ(outcome.status, c.status) << c.what;
        // The converter's refusals and the viewer's come on different streams; joining the two
        // lets one expected string serve both programs and also catches stray text on the other
        // stream.
        EXPECT_EQ(outcome.output + outcome.errors, withFolder(c.output, folder)) << c.what;
        expectOnlyChanged(before, snapshotOf(folder), c.changed, c.what);
    }
}

namespace {

// What stands behind descriptor 3 of the run (or its standard output).
enum class Behind { pipe, deletedFile, standardOutput };

// One run whose output name is a descriptor. Its result is judged three ways: by its messages, by
// the files changed in the folder and by the bytes that reached the descriptor.
struct DescriptorCase {
    const char* what;
    Program program;
    Behind behind;
    std::vector<std::string> arguments;
    int status;
    std::string output;  // the converter's standard output, the viewer's standard error
    std::set<std::string> changed;
    // The same run with "@want" for the descriptor's name: what the
    // descriptor must get. Empty when it must get nothing.
    std::vector<std::string> wanted;
};

// Gets the expected bytes from the program itself, by running the case's wanted arguments into the
// plain file "want" in a separate folder. The inputs written here must stay the same as those of
// the test below, or the two outputs would differ for no fault of the descriptor. The status is
// checked with EXPECT_EQ because ASSERT_EQ cannot be used in a function that returns a value.
Bytes wantedBytes(const DescriptorCase& c)
{
    TempDir dir;
    writeBytes(dir.file("a.bmp"), smallBitmap());
    writeBytes(dir.file("in.raw"), Bytes(8, 0xFF));
    std::vector<std::string> arguments;
    for (const std::string& argument : c.wanted)
        arguments.push_back(withFolder(argument, dir.file("")));
    const int status = c.program == Program::converter ? runConverterWith(arguments).status
                                                       : runViewerWith(arguments).status;
    EXPECT_EQ(status, 0) << c.what;
    return readBytes(dir.file("want"));
}

}  // namespace

TEST(DescriptorNames, AreWrittenThroughTheNameItself)
{
    const Program C = Program::converter;
    const Program V = Program::viewer;
    const Behind pipe = Behind::pipe;
    const Behind deleted = Behind::deletedFile;
    // The converter is refused /dev/stdout while the viewer is allowed it: the converter's
    // messages go to standard output too, the viewer's to standard error. In the palette case
    // x.idx is an ordinary file and has to show up as changed, while the palette goes only to the
    // pipe.
    const DescriptorCase cases[] = {
        {"/dev/fd/3 to a pipe", C, pipe, {"-i", "@a.bmp", "-o", "/dev/fd/3"}, 0, smallLoading, {},
         {"-i", "@a.bmp", "-o", "@want"}},
        {"/proc/self/fd/3 to a pipe", C, pipe, {"-i", "@a.bmp", "-o", "/proc/self/fd/3", "-t", "pic"}, 0,
         smallLoading, {}, {"-i", "@a.bmp", "-o", "@want", "-t", "pic"}},
        {"the palette to a pipe", C, pipe, {"-i", "@a.bmp", "-o", "@x.idx", "-8", "-pgp32", "/dev/fd/3"}, 0,
         smallLoading + palettized + "Saving GP32 palette file '/dev/fd/3'...\n", {"x.idx"},
         {"-i", "@a.bmp", "-o", "@x.idx", "-8", "-pgp32", "@want"}},
        {"/dev/fd/3 to a deleted file", C, deleted, {"-i", "@a.bmp", "-o", "/dev/fd/3", "-8", "-r"}, 0,
         smallLoading + palettized, {}, {"-i", "@a.bmp", "-o", "@want", "-8", "-r"}},
        {"standard output to a pipe is still refused", C, Behind::standardOutput, {"-i", "@a.bmp", "-o", "/dev/stdout"},
         1, "ERREUR : '/dev/stdout' est la sortie standard, o\xF9 vont aussi les messages.\n", {}, {}},
        {"the viewer to /dev/fd/3 on a pipe", V, pipe, {"--width", "2", "@in.raw", "/dev/fd/3"}, 0, "", {},
         {"--width", "2", "@in.raw", "@want"}},
        {"the viewer to /dev/fd/3 on a deleted file", V, deleted, {"--width", "2", "@in.raw", "/dev/fd/3"}, 0, "", {},
         {"--width", "2", "@in.raw", "@want"}},
        {"the viewer to standard output on a pipe", V, Behind::standardOutput, {"--width", "2", "@in.raw", "/dev/stdout"},
         0, "", {}, {"--width", "2", "@in.raw", "@want"}},
    };
    for (const DescriptorCase& c : cases) {
        TempDir dir;
        const std::string folder = dir.file("");
        writeBytes(folder + "a.bmp", smallBitmap());
        writeBytes(folder + "in.raw", Bytes(8, 0xFF));
        // What the descriptor's link text names, were it taken as a name.
        writeBytes(folder + "notes.txt (deleted)", {'u', 'n', 'r', 'e', 'l', 'a', 't', 'e', 'd'});
        ChildRun run;
        run.program = c.program;
        for (const std::string& argument : c.arguments)
            run.arguments.push_back(withFolder(argument, folder));
        int ends[2] = {-1, -1};
        int notes = -1;
        if (c.behind == Behind::pipe) {
            // The leading colons are needed because the local constant named pipe hides the system
            // call.
            ASSERT_EQ(::pipe(ends), 0);
            // ends[0] is the end to read and ends[1] the end to write. runInChild gets both, and
            // what came through the pipe is found in outcome.extra.
            run.extraOutput = ends[0];
            run.extraOutputWriteEnd = ends[1];
            const int writeEnd = ends[1];
            run.prepare = [writeEnd] {
                // The write end may already be descriptor 3. dup2 would then do nothing and the
                // close would shut the very descriptor the program is to write to, so both are
                // skipped.
                if (writeEnd != 3 && (dup2(writeEnd, 3) != 3 || close(writeEnd) != 0))
                    _exit(99);
            };
        } else if (c.behind == Behind::deletedFile) {
            // Opened for reading as well, since the test reads the result back through this same
            // descriptor.
            notes = open((folder + "notes.txt").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ASSERT_GE(notes, 0);
            // The file lives on without a name while a descriptor is open. Linux then shows its
            // link text as the old path followed by " (deleted)", which is exactly the name of the
            // unrelated file written above.
            ASSERT_EQ(unlink((folder + "notes.txt").c_str()), 0);
            run.prepare = [notes] {
                if (dup2(notes, 3) != 3)
                    _exit(99);
            };
        }
        // Taken after notes.txt is unlinked, so that its removal does not count as a change made
        // by the run.
        const FolderSnapshot before = snapshotOf(folder);
        const ChildOutcome outcome = runInChild(run);
        EXPECT_EQ(outcome.status, c.status) << c.what;
        // For the viewer, standard output may carry the picture itself, so only standard error is
        // compared as text.
        const std::string messages = c.program == Program::converter ? outcome.output : outcome.errors;
        EXPECT_EQ(messages, withFolder(c.output, folder)) << c.what;
        // The unrelated "notes.txt (deleted)" is in no case's changed set, so a program that took
        // the link text for a name would be caught here.
        expectOnlyChanged(before, snapshotOf(folder), c.changed, c.what);

        std::string got;
        if (c.behind == Behind::pipe) {
            got = outcome.extra;
        } else if (c.behind == Behind::deletedFile) {
            char block[65536];
            // The program's descriptor 3 shares its file offset with notes, so a plain read would
            // start wherever the writing stopped. pread takes its own offset, which begins at 0
            // and grows with the bytes gathered, and the loop ends at the end of the file or on an
            // error.
            for (ssize_t read; (read = pread(notes, block, sizeof block, off_t(got.size()))) > 0;)
                got.append(block, std::size_t(read));
            close(notes);
        } else if (c.program == Program::viewer) {
            // The converter's standard output holds only the refusal already compared above, so in
            // that case got stays empty.
            got = outcome.output;
        }
        // An empty list means the descriptor must get nothing. It is not run, as a program without
        // arguments would not end with the status 0 that wantedBytes expects.
        const Bytes wanted = c.wanted.empty() ? Bytes{} : wantedBytes(c);
        // Compared inside EXPECT_TRUE so that a failure reports the two sizes instead of dumping
        // binary contents.
        EXPECT_TRUE(Bytes(got.begin(), got.end()) == wanted) << c.what << ": the descriptor got " << got.size()
                                                              << " bytes, not the " << wanted.size() << " of the output";
    }
}
