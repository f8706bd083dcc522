// The temporary files being written and not yet renamed into place, in a
// fixed table that the handler of a run's end may read, so that an
// interrupted output leaves nothing behind. On POSIX systems that handler is
// a signal handler: a run ended by a signal (SIGHUP, SIGINT, SIGQUIT,
// SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF:
// every one whose default action ends the process and that can be caught)
// removes them, then ends the way that signal ends it. On Windows it is the
// console control handler: Ctrl-C, Ctrl-Break, the console closed, the user
// logging off or the system shutting down remove them and put the console's
// code page back (see console/Console.h), then the run ends as the system
// ends it. An unnamed temporary file (see TargetFile.h) is in the table only
// for the moment it bears a name.
#pragma once

#include <cstddef>

#ifndef _WIN32
#include <signal.h>
#endif

namespace pending {

// A run writes its outputs one after another; a few slots are plenty.
constexpr int slotCount = 4;

// Installs the handler on first use: each program does at its start (see
// program/ProgramMain.h), and the first temporary file of any caller does.
// On POSIX systems SIGXFSZ is ignored too, so that a file size limit fails
// a write instead of killing the run, and a signal that the caller of the
// program chose to ignore stays ignored. On Windows the handler comes after
// the C runtime's own console handler, and so runs before it: the runtime's
// handling of Ctrl-C (its SIGINT) ends the program, and would do so before
// anything was removed.
void watchSignals();

// Keeps the table and the disk in agreement whenever the handler looks,
// while it lives: a file made is in the table, a file renamed or removed is
// out of it. On POSIX systems the ending signals wait meanwhile; on Windows,
// where the console control handler runs on a thread of its own, the
// handler waits for a lock that this holds.
class Hold {
public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
#ifndef _WIN32
    sigset_t previous_;
#endif
};

// Enters `name` in a free slot and returns the slot, or -1 when every slot
// is taken, the name is too long to keep, or (on Windows) the run is ending
// already, when the caller removes its file at once.
int add(const char* name);

// Takes a slot out of the table, once its file is renamed or removed.
void release(int slot);

}  // namespace pending
