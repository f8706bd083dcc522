// Both programs ended by a signal part way through writing a large output:
// every signal whose default action ends the process, and that can be
// caught, ends the run as it would have, leaving the old target as it was
// and no temporary file, named or not; a signal the caller ignored stays
// ignored; SIGKILL, which nothing can catch, leaves no name behind where the
// temporary file has none until the end. Each case runs in a folder of its
// own, compared before and after.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "support/BitmapBuilder.h"
#include "support/CaseFoldingMount.h"
#include "support/ChildRun.h"
#include "support/FolderSnapshot.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const int endingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE, SIGALRM,   SIGTERM,
                             SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};

// A long write, to be ended part way: 34 MB of C source, or a 64 MiB bitmap.
void makeLargeInput(Program program, const std::string& folder)
{
    if (program == Program::converter) {
        BitmapBuilder bmp;
        bmp.size(2048, 2048, 8);
        bmp.pixels.resize(std::size_t{2048} * 2048);
        for (std::size_t i = 0; i < bmp.pixels.size(); ++i)
            bmp.pixels[i] = std::uint8_t(i * 7);
        writeBytes(folder + "big.bmp", bmp.build());
    } else {
        writeBytes(folder + "big.raw", Bytes(std::size_t{4096} * 4096 * 2, 0x5A));
    }
    writeBytes(folder + "old.gp32", {'o', 'l', 'd'});
}

std::vector<std::string> argumentsFor(Program program, const std::string& folder)
{
    if (program == Program::converter)
        return {"-i", folder + "big.bmp", "-o", folder + "old.gp32", "-t", "pic"};
    return {"--width", "4096", folder + "big.raw", folder + "new.bmp"};
}

const char* nameOf(Program program)
{
    return program == Program::converter ? "gp32conv" : "gp32view";
}

struct SignalCase {
    std::string what;
    Program program;
    int signal;
    bool ignored;  // the caller of the program ignores it
};

// Runs `c` in `folder` until the signal reaches the child part way through
// its write (a child that ended first is run again) and checks the outcome.
void expectSignalOutcome(const SignalCase& c, const std::string& folder)
{
    ChildRun run;
    run.program = c.program;
    run.arguments = argumentsFor(c.program, folder);
    run.folder = folder;
    const int signal = c.signal;
    if (c.ignored)
        run.prepare = [signal] { ::signal(signal, SIG_IGN); };
    run.whileWriting = [signal](pid_t child) { kill(child, signal); };
    const FolderSnapshot before = snapshotOf(folder);
    ChildOutcome outcome;
    for (int attempt = 0; attempt < 5; ++attempt) {
        outcome = runInChild(run);
        if (outcome.reachedWriting)
            break;
        // Put back what a run that finished first replaced.
        writeBytes(folder + "old.gp32", {'o', 'l', 'd'});
        std::remove((folder + "new.bmp").c_str());
    }
    ASSERT_TRUE(outcome.reachedWriting) << c.what << ": the child always ended before it could be signalled";
    std::set<std::string> changed;
    if (c.ignored) {
        EXPECT_EQ(outcome.signal, 0) << c.what;
        EXPECT_EQ(outcome.status, 0) << c.what;
        changed = {c.program == Program::converter ? "old.gp32" : "new.bmp"};
    } else {
        EXPECT_EQ(outcome.signal, c.signal) << c.what << ": ended by " << strsignal(outcome.signal)
                                            << ", exit status " << outcome.status;
    }
    expectOnlyChanged(before, snapshotOf(folder), changed, c.what);
}

// Whether this folder's file system makes unnamed files.
bool makesUnnamedFiles(const std::string& folder)
{
    const int descriptor = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    close(descriptor);
    return true;
}

}  // namespace

TEST(EndingSignals, RemoveTheTemporaryFilesAndEndTheRunAsTheyWould)
{
    std::vector<SignalCase> cases;
    for (Program program : {Program::converter, Program::viewer}) {
        for (int signal : endingSignals)
            cases.push_back({std::string(nameOf(program)) + " ended by " + sigabbrev_np(signal), program, signal, false});
        // nohup, or a shell's background job, ignores some of them.
        cases.push_back({std::string(nameOf(program)) + " with SIGHUP ignored", program, SIGHUP, true});
        cases.push_back({std::string(nameOf(program)) + " with SIGUSR1 ignored", program, SIGUSR1, true});
    }
    for (const SignalCase& c : cases) {
        TempDir dir;
        makeLargeInput(c.program, dir.file(""));
        expectSignalOutcome(c, dir.file(""));
    }
}

TEST(EndingSignals, KilledWhileWritingAnUnnamedFileLeavesNoName)
{
    TempDir dir;
    if (!makesUnnamedFiles(dir.file("")))
        GTEST_SKIP() << "the test folder's file system makes no unnamed files (O_TMPFILE): SIGKILL leaves a named "
                        "temporary file there, as nothing can remove it";
    for (Program program : {Program::converter, Program::viewer}) {
        TempDir each;
        makeLargeInput(program, each.file(""));
        expectSignalOutcome({std::string(nameOf(program)) + " killed", program, SIGKILL, false}, each.file(""));
    }
}

TEST(EndingSignals, RemoveANamedTemporaryFileWhereNoUnnamedOneCanBeMade)
{
    // FAT makes no unnamed files: the temporary file is named beside the
    // target, and the handler removes it.
    TempDir dir;
    const CaseFoldingMount mount(dir.file(""));
    if (mount.kind() != CaseFoldingMount::Kind::fuseFat)
        GTEST_SKIP() << "no file system without unnamed files could be mounted: " << mount.reason();
    ASSERT_FALSE(makesUnnamedFiles(mount.folder()));
    for (Program program : {Program::converter, Program::viewer}) {
        for (int signal : endingSignals) {
            const std::string folder = mount.folder() + nameOf(program) + "-" + sigabbrev_np(signal) + "/";
            ASSERT_TRUE(std::filesystem::create_directory(folder));
            makeLargeInput(program, folder);
            expectSignalOutcome({std::string(nameOf(program)) + " ended by " + sigabbrev_np(signal) + " on FAT",
                                 program, signal, false},
                                folder);
            std::filesystem::remove_all(folder);
        }
    }
}
