// Both programs against the files on disk: no output written over an input,
// over the other output or over standard output; every output whole or not
// at all, also when a write fails part way or a signal ends the run; devices
// written directly. Each case runs in a folder of its own, and every file of
// that folder (bytes, link target, permissions) is compared before and after:
// only the files a case names may change, and no other file (a temporary
// one) may be left.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"
#include "support/ViewerSupport.h"
#include "support/WritingChild.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

enum class Program { converter, viewer };

// Where the run happens and where its standard output goes.
enum class Setting {
    inProcess,         // standard output is the test's capture file
    fileSizeLimit,     // a child whose files may not pass 1000 bytes
    terminated,        // a child sent SIGTERM once its temporary file has bytes
    stdoutToPipe,      // a child writing its messages into a pipe
    stdoutToNull,      // a child whose standard output is /dev/null
    stdoutToFull,      // a child whose standard output is /dev/full
    stdoutToOutTxt,    // a child whose standard output is the file out.txt
};

struct Case {
    const char* what;
    Program program;
    Setting setting;
    // "@" stands for the case's folder and a slash.
    std::vector<std::string> arguments;
    int status;  // -1: ended by SIGTERM
    // Everything printed (the converter's standard output, the viewer's
    // standard error), "@" as above; not looked at when `anyOutput`.
    std::string output;
    // The files that are written or made; every other one stays as it was.
    std::set<std::string> changed;
    bool anyOutput = false;
};

const std::string smallLoading = "Loading a 2x2 8bits (256 colors) picture...\nReading palette...\n";
const std::string midLoading = "Loading a 64x64 8bits (256 colors) picture...\nReading palette...\n";
const std::string palettized = "Already palettized. Skip PALETTIZATION sequence!\n";
const std::string cannotOpen = "' ne peut pas \xEAtre ouvert en lecture !\n\n";
// -8 on a picture of more than 256 GP32 colours, up to where the outputs begin.
const std::string tooManyColours = "Loading a 17x17 24bits (0 colors) picture...\nCan't do PALETTIZATION... :(\n"
                                   "ERREUR : '@rgb.bmp' : plus de 256 couleurs GP32, \xE0 r\xE9" "duire avant la conversion.\n";
const std::string notWholly = "' n'a pas pu \xEAtre \xE9" "crit enti\xE8rement (";

std::string same(const std::string& output, const std::string& other)
{
    return "ERREUR : '" + output + "' et '" + other + "' sont le m\xEAme fichier.\n";
}

std::string viewerSame(const std::string& output, const std::string& input)
{
    return "gp32view: '" + output + "' and '" + input + "' are the same file; the bitmap must go to another one\n";
}

std::string notAnArrayName(const std::string& name)
{
    return "ERREUR : '" + name + "' n'est pas un nom de tableau C.\n";
}

const std::string isStdout = "' est la sortie standard, o\xF9 vont aussi les messages.\n";

std::string withFolder(std::string text, const std::string& folder)
{
    for (std::size_t at = 0; (at = text.find('@', at)) != std::string::npos; at += folder.size())
        text.replace(at, 1, folder);
    return text;
}

Bytes bitmap(std::int32_t side, std::uint16_t depth)
{
    BitmapBuilder bmp;
    bmp.size(side, side, depth);
    bmp.pixels.resize(std::size_t(side) * std::size_t(side) * (depth / 8u));
    for (std::size_t i = 0; i < bmp.pixels.size(); ++i)
        bmp.pixels[i] = std::uint8_t(i * 7);
    return bmp.build();
}

// A 24-bit picture of 17 x 17 different GP32 colours: too many for -8.
Bytes manyColours()
{
    BitmapBuilder bmp;
    bmp.size(17, 17, 24);
    for (std::size_t p = 0; p < 17 * 17; ++p)
        bmp.pixels.insert(bmp.pixels.end(), {std::uint8_t((p & 31) << 3), std::uint8_t((p >> 5) << 3), 0});
    return bmp.build();
}

// The files every case starts from.
void makeFiles(const TempDir& dir, bool large)
{
    writeBytes(dir.file("a.bmp"), bitmap(2, 8));
    writeBytes(dir.file("mid.bmp"), bitmap(64, 8));  // 8 KiB raw, 4 KiB of indices
    writeBytes(dir.file("rgb.bmp"), manyColours());
    fs::create_symlink("a.bmp", dir.file("link"));
    fs::create_hard_link(dir.file("a.bmp"), dir.file("hard"));
    writeBytes(dir.file("old.gp32"), {'o', 'l', 'd'});
    fs::permissions(dir.file("old.gp32"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("old.gp32", dir.file("old-link"));
    fs::create_symlink("new.gp32", dir.file("dangling"));
    fs::create_directory(dir.file("sub"));
    writeBytes(dir.file("in.raw"), Bytes(8, 0xFF));        // 2 x 2 words
    writeBytes(dir.file("mid.raw"), Bytes(64 * 64 * 2, 7));  // a 16 KiB bitmap
    fs::create_symlink("in.raw", dir.file("raw-link"));
    writeBytes(dir.file("pal.gp32"), Bytes(512, 0x11));
    writeBytes(dir.file("in.idx"), Bytes(4, 1));
    if (large) {
        // Long writes, to be ended part way: 34 MB of C source, 64 MiB of bitmap.
        writeBytes(dir.file("big.bmp"), bitmap(2048, 8));
        writeBytes(dir.file("big.raw"), Bytes(std::size_t{4096} * 4096 * 2, 0x5A));
    }
}

struct Entry {
    fs::file_type type;
    Bytes bytes;
    std::string linkTarget;
    fs::perms perms;
};

std::map<std::string, Entry> snapshot(const TempDir& dir)
{
    std::map<std::string, Entry> entries;
    for (const fs::directory_entry& item : fs::directory_iterator(dir.file(""))) {
        const fs::file_status status = fs::symlink_status(item.path());
        Entry entry{status.type(), {}, {}, status.permissions()};
        if (status.type() == fs::file_type::regular)
            entry.bytes = readBytes(item.path().string());
        else if (status.type() == fs::file_type::symlink)
            entry.linkTarget = fs::read_symlink(item.path()).string();
        entries.emplace(item.path().filename().string(), entry);
    }
    return entries;
}

struct Outcome {
    int status;
    std::string output;
};

std::vector<const char*> argumentVector(const char* program, const std::vector<std::string>& arguments)
{
    std::vector<const char*> argv{program};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    return argv;
}

Outcome runInProcess(Program program, const std::vector<std::string>& arguments)
{
    if (program == Program::converter) {
        const RunResult run = runConverterWith(arguments);
        return {run.status, run.output};
    }
    const ViewerRun run = runViewerWith(arguments);
    return {run.status, run.errors + run.output};
}

std::string readAll(int descriptor)
{
    std::string text;
    char block[4096];
    for (ssize_t got; (got = read(descriptor, block, sizeof block)) > 0;)
        text.append(block, std::size_t(got));
    close(descriptor);
    return text;
}

// Runs the program in a child process; `finished` tells, for a case that is
// to be ended by a signal, whether the child ended on its own first.
Outcome runInChild(Program program, Setting setting, const std::vector<std::string>& arguments, const TempDir& dir,
                   bool& finished)
{
    int messages[2];
    EXPECT_EQ(pipe(messages), 0);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        close(messages[0]);
        int out = messages[1];
        if (setting == Setting::stdoutToNull)
            out = open("/dev/null", O_WRONLY);
        else if (setting == Setting::stdoutToFull)
            out = open("/dev/full", O_WRONLY);
        else if (setting == Setting::stdoutToOutTxt)
            out = open(dir.file("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(messages[1], STDERR_FILENO);
        if (setting == Setting::fileSizeLimit) {
            const rlimit limit{1000, 1000};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        const std::vector<const char*> argv = argumentVector(program == Program::converter ? "gp32conv" : "gp32view",
                                                             arguments);
        const int status = program == Program::converter ? runConverter(int(argv.size()), argv.data())
                                                         : runViewer(int(argv.size()), argv.data());
        std::fflush(stdout);
        _exit(status);
    }
    close(messages[1]);
    int wait = 0;
    finished = false;
    if (setting == Setting::terminated) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!childIsWriting(child, dir.file("")) && std::chrono::steady_clock::now() < deadline) {
            if (waitpid(child, &wait, WNOHANG) == child) {
                finished = true;
                break;
            }
        }
        if (!finished)
            kill(child, SIGTERM);
    }
    std::string output = readAll(messages[0]);
    if (!finished)
        waitpid(child, &wait, 0);
    if (WIFSIGNALED(wait))
        return {WTERMSIG(wait) == SIGTERM ? -1 : -2, output};
    if (setting == Setting::stdoutToOutTxt)
        output = readAll(open(dir.file("out.txt").c_str(), O_RDONLY)) + output;
    return {WEXITSTATUS(wait), output};
}

void expectOnlyTheseChanged(const std::map<std::string, Entry>& before, const std::map<std::string, Entry>& after,
                            const std::set<std::string>& changed, const std::string& what)
{
    for (const auto& [name, entry] : before) {
        const auto now = after.find(name);
        ASSERT_NE(now, after.end()) << what << ": " << name << " is gone";
        EXPECT_EQ(now->second.type, entry.type) << what << ": " << name;
        EXPECT_EQ(now->second.linkTarget, entry.linkTarget) << what << ": " << name;
        // A file that is replaced keeps its permissions.
        EXPECT_EQ(now->second.perms, entry.perms) << what << ": " << name;
        if (changed.count(name) == 0)
            EXPECT_EQ(now->second.bytes, entry.bytes) << what << ": " << name << " has changed";
        else
            EXPECT_NE(now->second.bytes, entry.bytes) << what << ": " << name << " was not written";
    }
    for (const auto& [name, entry] : after) {
        if (before.count(name) == 0) {
            EXPECT_EQ(changed.count(name), 1u) << what << ": " << name << " was left behind";
        }
    }
    for (const std::string& name : changed)
        EXPECT_EQ(after.count(name), 1u) << what << ": " << name << " was not made";
}

}  // namespace

TEST(Outputs, NeverOverAnInputAndWholeOrNotAtAll)
{
    const Program C = Program::converter;
    const Program V = Program::viewer;
    const Setting here = Setting::inProcess;
    const std::string full = "No space left on device).\n";
    const std::string tooLarge = "File too large).\n";
    const Case cases[] = {
        // An output over the source, under every name it can have.
        {"target is the source", C, here, {"-i", "@a.bmp", "-o", "@a.bmp"}, 1, same("@a.bmp", "@a.bmp"), {}},
        {"target is ./source", C, here, {"-i", "@a.bmp", "-o", "@./a.bmp"}, 1, same("@./a.bmp", "@a.bmp"), {}},
        {"target is a link to the source", C, here, {"-i", "@a.bmp", "-o", "@link"}, 1, same("@link", "@a.bmp"), {}},
        {"target is a hard link of the source", C, here, {"-i", "@link", "-o", "@hard", "-t", "pic"}, 1,
         same("@hard", "@link"), {}},
        {"palette is the source", C, here, {"-i", "@a.bmp", "-o", "@out.idx", "-8", "-pgp32", "@hard"}, 1,
         same("@hard", "@a.bmp"), {}},
        {"target is checked before the palette", C, here, {"-i", "@a.bmp", "-o", "@link", "-8", "-pgp32", "@hard"}, 1,
         same("@link", "@a.bmp"), {}},
        // The two outputs as one file, also before either exists.
        {"palette is the new target", C, here, {"-i", "@a.bmp", "-o", "@x", "-8", "-r", "-pgp32", "@x"}, 1,
         same("@x", "@x"), {}},
        {"palette is ./target", C, here, {"-i", "@a.bmp", "-o", "@x", "-8", "-pgp32", "@sub/../x"}, 1,
         same("@sub/../x", "@x"), {}},
        {"palette is a link to the target", C, here, {"-i", "@a.bmp", "-o", "@old.gp32", "-8", "-pgp32", "@old-link"},
         1, same("@old-link", "@old.gp32"), {}},
        {"palette is a dangling link to the new target", C, here,
         {"-i", "@a.bmp", "-o", "@new.gp32", "-8", "-pgp32", "@dangling"}, 1, same("@dangling", "@new.gp32"), {}},
        {"a palette name without -8 is idle", C, here, {"-i", "@a.bmp", "-o", "@out.gp32", "-pgp32", "@a.bmp"}, 0,
         "INFO : -pgp32 sans -8 : ignor\xE9.\n" + smallLoading, {"out.gp32"}},
        {"distinct outputs are written", C, here, {"-i", "@a.bmp", "-o", "@x", "-8", "-pgp32", "@y"}, 0,
         smallLoading + palettized + "Saving GP32 palette file '@y'...\n", {"x", "y"}},

        // The array name, checked before the files and before the source is read.
        {"array name with a dash", C, here, {"-i", "@a.bmp", "-o", "@out.c", "-t", "my-title"}, 1,
         notAnArrayName("my-title"), {}},
        {"array name with a leading digit", C, here, {"-i", "@missing.bmp", "-o", "@out.c", "-t", "1up"}, 1,
         notAnArrayName("1up"), {}},
        {"array name with code in it", C, here, {"-i", "@a.bmp", "-o", "@a.bmp", "-t", "x[1];int y"}, 1,
         notAnArrayName("x[1];int y"), {}},
        {"empty array name", C, here, {"-i", "@a.bmp", "-o", "@out.c", "-t", ""}, 1, notAnArrayName(""), {}},
        {"array name beyond ASCII", C, here, {"-i", "@a.bmp", "-o", "@out.c", "-t", "caf\xE9"}, 1,
         notAnArrayName("caf\xE9"), {}},
        {"array name of letters, digits and _", C, here, {"-i", "@a.bmp", "-o", "@out.c", "-t", "_Title_2"}, 0,
         smallLoading, {"out.c"}},
        {"array name idle with -8", C, here, {"-i", "@a.bmp", "-o", "@out.idx", "-t", "my-title", "-8"}, 0,
         "INFO : -t avec -8 : ignor\xE9.\n" + smallLoading + palettized, {"out.idx"}},

        // Targets that fail before any temporary file is made.
        {"empty target name", C, here, {"-i", "@a.bmp", "-o", ""}, 1, smallLoading + "ERREUR : '" + cannotOpen, {}},
        {"target is a folder", C, here, {"-i", "@a.bmp", "-o", "@sub"}, 1, smallLoading + "ERREUR : '@sub" + cannotOpen,
         {}},
        {"target in a missing folder", C, here, {"-i", "@a.bmp", "-o", "@none/x"}, 1,
         smallLoading + "ERREUR : '@none/x" + cannotOpen, {}},
        {"target names a folder to be", C, here, {"-i", "@a.bmp", "-o", "@x/"}, 1,
         smallLoading + "ERREUR : '@x/" + cannotOpen, {}},

        // A target replaced whole: through its link, keeping its permissions.
        {"target through a link", C, here, {"-i", "@a.bmp", "-o", "@old-link"}, 0, smallLoading, {"old.gp32"}},
        {"new target through a dangling link", C, here, {"-i", "@a.bmp", "-o", "@dangling"}, 0, smallLoading,
         {"new.gp32"}},

        // -8 on a picture without palette makes nothing, yet says when it could not.
        {"-8 without palette keeps the old target", C, here, {"-i", "@rgb.bmp", "-o", "@old.gp32", "-8", "-r"}, 1,
         tooManyColours, {}},
        {"-8 without palette makes no file", C, here, {"-i", "@rgb.bmp", "-o", "@new.idx", "-8", "-pgp32", "@p"}, 1,
         tooManyColours + "Can't save palette...\n", {}},
        {"-8 without palette, target cannot be made", C, here, {"-i", "@rgb.bmp", "-o", "@none/x", "-8"}, 1,
         tooManyColours + "ERREUR : '@none/x" + cannotOpen,
         {}},

        // Writes that fail part way leave the old target and no temporary file.
        {"raw past the size limit", C, Setting::fileSizeLimit, {"-i", "@mid.bmp", "-o", "@old-link"}, 1,
         midLoading + "ERREUR : '@old-link" + notWholly + tooLarge, {}},
        {"C source past the size limit", C, Setting::fileSizeLimit, {"-i", "@mid.bmp", "-o", "@new.c", "-t", "pic"}, 1,
         midLoading + "ERREUR : '@new.c" + notWholly + tooLarge, {}},
        {"index past the limit, palette within it", C, Setting::fileSizeLimit,
         {"-i", "@mid.bmp", "-o", "@old.gp32", "-8", "-pgp32", "@p"}, 1,
         midLoading + palettized + "ERREUR : '@old.gp32" + notWholly + tooLarge + "Saving GP32 palette file '@p'...\n",
         {"p"}},
        {"ended by SIGTERM while writing", C, Setting::terminated, {"-i", "@big.bmp", "-o", "@old.gp32", "-t", "pic"},
         -1, "", {}, true},

        // Devices are written directly; standard output is never a target.
        {"/dev/null is written", C, here, {"-i", "@a.bmp", "-o", "/dev/null"}, 0, smallLoading, {}},
        {"/dev/full fails", C, here, {"-i", "@a.bmp", "-o", "/dev/full", "-8", "-r"}, 1,
         smallLoading + palettized + "ERREUR : '/dev/full" + notWholly + full, {}},
        {"/dev/stdout to the capture file", C, here, {"-i", "@a.bmp", "-o", "/dev/stdout"}, 1,
         "ERREUR : '/dev/stdout" + isStdout, {}},
        {"/dev/stdout to a pipe", C, Setting::stdoutToPipe, {"-i", "@a.bmp", "-o", "/dev/stdout"}, 1,
         "ERREUR : '/dev/stdout" + isStdout, {}},
        {"palette to a pipe on standard output", C, Setting::stdoutToPipe,
         {"-i", "@a.bmp", "-o", "@x", "-8", "-pgp32", "/dev/stdout"}, 1, "ERREUR : '/dev/stdout" + isStdout, {}},
        {"the file standard output goes to", C, Setting::stdoutToOutTxt, {"-i", "@a.bmp", "-o", "@./out.txt"}, 1,
         "ERREUR : '@./out.txt" + isStdout, {"out.txt"}},
        {"/dev/stdout to /dev/null", C, Setting::stdoutToNull, {"-i", "@a.bmp", "-o", "/dev/stdout"}, 0, "", {}},
        {"--help to /dev/full", C, Setting::stdoutToFull, {"--help"}, 1, "", {}},
        {"--version to /dev/full", C, Setting::stdoutToFull, {"--version"}, 1, "", {}},

        // The viewer alike.
        {"viewer output is its input", V, here, {"--width", "2", "@in.raw", "@./in.raw"}, 1,
         viewerSame("@./in.raw", "@in.raw"), {}},
        {"viewer output is a link to its input", V, here, {"--width", "2", "@in.raw", "@raw-link"}, 1,
         viewerSame("@raw-link", "@in.raw"), {}},
        {"viewer output is its palette", V, here, {"--width", "2", "--palette", "@pal.gp32", "@in.idx", "@pal.gp32"}, 1,
         viewerSame("@pal.gp32", "@pal.gp32"), {}},
        {"viewer output through a link", V, here, {"--width", "2", "@in.raw", "@old-link"}, 0, "", {"old.gp32"}},
        {"viewer output past the size limit", V, Setting::fileSizeLimit, {"--width", "64", "@mid.raw", "@old.gp32"},
         1, "gp32view: could not write all of '@old.gp32': File too large\n", {}},
        {"viewer ended by SIGTERM while writing", V, Setting::terminated, {"--width", "4096", "@big.raw", "@new.bmp"},
         -1, "", {}, true},
        {"viewer to /dev/null", V, here, {"--width", "2", "@in.raw", "/dev/null"}, 0, "", {}},
        {"viewer to /dev/full", V, here, {"--width", "2", "@in.raw", "/dev/full"}, 1,
         "gp32view: could not write all of '/dev/full': No space left on device\n", {}},
        {"viewer --help to /dev/full", V, Setting::stdoutToFull, {"--help"}, 1, "", {}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const bool large = c.setting == Setting::terminated;
        makeFiles(dir, large);
        const std::string folder = dir.file("");
        std::vector<std::string> arguments;
        for (const std::string& argument : c.arguments)
            arguments.push_back(withFolder(argument, folder));
        const auto before = snapshot(dir);

        Outcome outcome{};
        bool finished = false;
        if (c.setting == Setting::inProcess) {
            outcome = runInProcess(c.program, arguments);
        } else {
            // A child that ends before the signal could reach it is run again.
            for (int attempt = 0; attempt < 5; ++attempt) {
                outcome = runInChild(c.program, c.setting, arguments, dir, finished);
                if (!finished)
                    break;
                fs::remove(dir.file("old.gp32"));
                writeBytes(dir.file("old.gp32"), {'o', 'l', 'd'});
                fs::permissions(dir.file("old.gp32"), before.at("old.gp32").perms);
                fs::remove(dir.file("new.bmp"));
            }
            ASSERT_FALSE(finished) << c.what << ": the child always ended before SIGTERM could reach it";
        }
        EXPECT_EQ(outcome.status, c.status) << c.what;
        if (!c.anyOutput) {
            EXPECT_EQ(outcome.output, withFolder(c.output, folder)) << c.what;
        }
        expectOnlyTheseChanged(before, snapshot(dir), c.changed, c.what);
        // Had a device been replaced, /dev/null would now be a regular file.
        EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character) << c.what;
    }
}
