// Only async-signal-safe calls happen in the handler: it reads the table,
// removes the files, puts back what the signal did before and raises it
// again.
#include "files/PendingTemporaries.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "files/FilePath.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace pending {
namespace {

volatile std::sig_atomic_t armed[slotCount];
char names[slotCount][longestPathBytes];

#ifdef _WIN32

// The console's Ctrl-C and Ctrl-Break arrive on a thread of their own; the
// temporary file was opened with FILE_SHARE_DELETE, so it can be removed
// while the main thread still writes to it.
constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGBREAK};
using Handler = void (*)(int);
Handler previous[3];

void removeAndDie(int signal)
{
    for (int slot = 0; slot < slotCount; ++slot)
        if (armed[slot])
            DeleteFileA(names[slot]);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

#else

// Every signal whose default action ends the process and that a handler
// can catch. SIGXFSZ is left out: it is ignored, so that a file size limit
// fails a write, which is reported. SIGBUS is the mapping's own (see
// MappedRead.h); SIGSEGV and the like mean a fault, not a request to stop.
constexpr int endingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE, SIGALRM,   SIGTERM,
                                 SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};
constexpr std::size_t endingCount = sizeof endingSignals / sizeof endingSignals[0];
struct sigaction previous[endingCount];

extern "C" void removeAndDie(int signal)
{
    const int savedErrno = errno;
    for (int slot = 0; slot < slotCount; ++slot)
        if (armed[slot])
            unlink(names[slot]);
    // The signal is blocked while its handler runs: raised again under the
    // disposition it had before, it ends the run once the handler returns.
    for (std::size_t i = 0; i < endingCount; ++i)
        if (endingSignals[i] == signal)
            sigaction(signal, &previous[i], nullptr);
    raise(signal);
    errno = savedErrno;
}

sigset_t endingSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : endingSignals)
        sigaddset(&set, signal);
    return set;
}

#endif

bool watching = false;

}  // namespace

#ifdef _WIN32

void watchSignals()
{
    if (watching)
        return;
    watching = true;
    for (std::size_t i = 0; i < sizeof endingSignals / sizeof endingSignals[0]; ++i) {
        previous[i] = std::signal(endingSignals[i], removeAndDie);
        if (previous[i] == SIG_IGN)
            std::signal(endingSignals[i], SIG_IGN);
    }
}

SignalHold::SignalHold() {}
SignalHold::~SignalHold() {}

#else

void watchSignals()
{
    if (watching)
        return;
    watching = true;
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = removeAndDie;
    action.sa_mask = endingSet();
    // Should a handler the caller had installed return after all, the
    // interrupted call goes on.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < endingCount; ++i) {
        if (sigaction(endingSignals[i], nullptr, &previous[i]) != 0 || previous[i].sa_handler == SIG_IGN)
            continue;
        sigaction(endingSignals[i], &action, nullptr);
    }
}

SignalHold::SignalHold()
{
    const sigset_t set = endingSet();
    sigprocmask(SIG_BLOCK, &set, &previous_);
}

SignalHold::~SignalHold()
{
    sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

#endif

int add(const char* name)
{
    const std::size_t length = std::strlen(name);
    if (length >= longestPathBytes)
        return -1;
    for (int slot = 0; slot < slotCount; ++slot) {
        if (armed[slot])
            continue;
        std::memcpy(names[slot], name, length + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        armed[slot] = 1;
        return slot;
    }
    return -1;
}

void release(int slot)
{
    if (slot >= 0 && slot < slotCount)
        armed[slot] = 0;
}

}  // namespace pending
