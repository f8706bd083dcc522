// One run of the converter, the viewer or the palette builder in a child
// process of its own, so
// that it can be ended by a signal, run as another user or handed
// descriptors, while the test reads what it prints. POSIX test support.
#pragma once

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "driver/RunSequence.h"
#include "gp32pal/PaletteBuilderRun.h"
#include "gp32view/Viewer.h"
#include "support/WritingChild.h"

enum class Program { converter, viewer, paletteBuilder };

struct ChildRun {
    Program program = Program::converter;
    std::vector<std::string> arguments;
    // Runs in the child before the program: descriptors, signal
    // dispositions, another user.
    std::function<void()> prepare;
    // Runs in the parent once the child is part way through writing an
    // output in `folder` (see WritingChild.h); then `reachedWriting` is true.
    std::function<void(pid_t)> whileWriting;
    std::string folder;
    // The read end of a pipe the child writes to (besides its standard
    // output and error), read to its end; -1 for none. The test closes its
    // own copy of the write end, named here, right after the fork.
    int extraOutput = -1;
    int extraOutputWriteEnd = -1;
};

struct ChildOutcome {
    int status = -1;  // the exit status, -1 when a signal ended the child
    int signal = 0;   // the signal that ended it, 0 when it exited
    std::string output;  // standard output
    std::string errors;  // standard error
    std::string extra;   // what came through extraOutput
    bool reachedWriting = false;
};

inline ChildOutcome runInChild(const ChildRun& run)
{
    ChildOutcome outcome;
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) {
        ADD_FAILURE() << "no pipe for the child";
        return outcome;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        close(err[0]);
        if (run.extraOutput >= 0)
            close(run.extraOutput);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[1]);
        close(err[1]);
        // Signals that dump core would leave a core file behind.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        if (run.prepare)
            run.prepare();
        static const char* const names[] = {"gp32conv", "gp32view", "gp32pal"};
        std::vector<const char*> argv{names[static_cast<int>(run.program)]};
        for (const std::string& argument : run.arguments)
            argv.push_back(argument.c_str());
        const int argc = int(argv.size());
        const int status = run.program == Program::converter ? runConverter(argc, argv.data())
                           : run.program == Program::viewer  ? runViewer(argc, argv.data())
                                                             : runPaletteBuilder(argc, argv.data());
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(status);
    }
    close(out[1]);
    close(err[1]);
    if (run.extraOutputWriteEnd >= 0)
        close(run.extraOutputWriteEnd);
    std::string* into[3] = {&outcome.output, &outcome.errors, &outcome.extra};
    pollfd streams[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {run.extraOutput, POLLIN, 0}};
    int openStreams = run.extraOutput >= 0 ? 3 : 2;
    const int count = openStreams;
    bool waitingForWrite = bool(run.whileWriting);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (openStreams > 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the child did not end within two minutes";
            kill(child, SIGKILL);
            break;
        }
        if (poll(streams, nfds_t(count), waitingForWrite ? 0 : 1000) < 0)
            continue;
        for (int i = 0; i < count; ++i) {
            if (streams[i].fd < 0 || (streams[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            char block[65536];
            const ssize_t got = read(streams[i].fd, block, sizeof block);
            if (got > 0) {
                into[i]->append(block, std::size_t(got));
            } else {
                close(streams[i].fd);
                streams[i].fd = -1;
                --openStreams;
            }
        }
        if (waitingForWrite && childIsWriting(child, run.folder)) {
            waitingForWrite = false;
            outcome.reachedWriting = true;
            run.whileWriting(child);
        }
    }
    for (int i = 0; i < count; ++i)
        if (streams[i].fd >= 0)
            close(streams[i].fd);
    int wait = 0;
    waitpid(child, &wait, 0);
    if (WIFSIGNALED(wait)) {
        outcome.signal = WTERMSIG(wait);
    } else {
        outcome.status = WEXITSTATUS(wait);
    }
    return outcome;
}
