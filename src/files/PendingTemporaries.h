// The temporary files being written and not yet renamed into place, in a
// fixed table that a signal handler may read: a run ended by a signal
// (SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2,
// SIGXCPU, SIGVTALRM, SIGPROF: every one whose default action ends the
// process and that can be caught) removes them, then ends the way that
// signal ends it, so that an interrupted output leaves nothing behind. An
// unnamed temporary file (see TargetFile.h) is in the table only for the
// moment it bears a name.
#pragma once

#include <cstddef>

#ifndef _WIN32
#include <signal.h>
#endif

namespace pending {

// A run writes its outputs one after another; a few slots are plenty.
constexpr int slotCount = 4;

// Installs the handlers on first use, and ignores SIGXFSZ so that a file
// size limit fails a write instead of killing the run. A signal that the
// caller of the program chose to ignore stays ignored.
void watchSignals();

// Keeps the ending signals waiting while it lives, so that the table and
// the disk agree whenever a handler runs: a file made is in the table, a
// file renamed or removed is out of it.
class SignalHold {
public:
    SignalHold();
    ~SignalHold();
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;

private:
#ifndef _WIN32
    sigset_t previous_;
#endif
};

// Enters `name` in a free slot and returns the slot, or -1 when every slot
// is taken or the name is too long to keep.
int add(const char* name);

// Takes a slot out of the table, once its file is renamed or removed.
void release(int slot);

}  // namespace pending
