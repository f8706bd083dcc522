// Only async-signal-safe calls happen in the POSIX handler: it reads the
// table, removes the files, puts back what the signal did before and raises
// it again.
#include "files/PendingTemporaries.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "console/Console.h"
#include "files/FilePath.h"

#ifdef _WIN32
#include <cwchar>

#include <windows.h>

#include "files/WideName.h"
#else
#include <unistd.h>
#endif

namespace pending {
namespace {

volatile std::sig_atomic_t armed[slotCount];

#ifdef _WIN32

// Windows names, kept in the form the system takes, so that the handler
// only has to remove them.
wchar_t wideNames[slotCount][longestPathBytes];
SRWLOCK tableLock = SRWLOCK_INIT;
// Set by the handler: the run is ending, and no file is to be made any more.
bool ending = false;

#else

// Every signal whose default action ends the process and that a handler
// can catch. SIGXFSZ is left out: it is ignored, so that a file size limit
// fails a write, which is reported. SIGBUS is the mapping's own (see
// MappedRead.h); SIGSEGV and the like mean a fault, not a request to stop.
constexpr int endingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE, SIGALRM,   SIGTERM,
                                 SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};
constexpr std::size_t endingCount = sizeof endingSignals / sizeof endingSignals[0];
struct sigaction previous[endingCount];
char names[slotCount][longestPathBytes];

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

namespace {

// The console control handler, which the system calls on a thread of its
// own; it returns FALSE, so that the system then ends the run.
BOOL WINAPI endRun(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        break;
    default:
        return FALSE;
    }
    // A file still open on the main thread was opened shared for deletion:
    // it goes once that thread's handle closes, as the process ends.
    AcquireSRWLockExclusive(&tableLock);
    ending = true;
    for (int slot = 0; slot < slotCount; ++slot)
        if (armed[slot])
            DeleteFileW(wideNames[slot]);
    ReleaseSRWLockExclusive(&tableLock);
    restoreConsoleAtExit();
    return FALSE;  // on to the next handler, and at last the system's, which ends the run
}

// Puts back the disposition of `signal` that reading it changed.
void keepDisposition(int signal)
{
    const auto previous = std::signal(signal, SIG_DFL);
    if (previous != SIG_ERR)
        std::signal(signal, previous);
}

}  // namespace

void watchSignals()
{
    if (watching)
        return;
    watching = true;
    // The runtime installs its console handler with the first signal() call
    // for SIGINT or SIGBREAK (some runtimes as they start); each disposition
    // is put back as it was.
    keepDisposition(SIGINT);
    keepDisposition(SIGBREAK);
    // Handlers run last installed first.
    SetConsoleCtrlHandler(endRun, TRUE);
}

Hold::Hold()
{
    AcquireSRWLockExclusive(&tableLock);
}

Hold::~Hold()
{
    ReleaseSRWLockExclusive(&tableLock);
}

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

Hold::Hold()
{
    const sigset_t set = endingSet();
    sigprocmask(SIG_BLOCK, &set, &previous_);
}

Hold::~Hold()
{
    sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

#endif

int add(const char* name)
{
    const std::size_t length = std::strlen(name);
    if (length >= longestPathBytes)
        return -1;
#ifdef _WIN32
    if (ending)
        return -1;
    const WideName wide(name);
    if (wide.failed())
        return -1;
#endif
    for (int slot = 0; slot < slotCount; ++slot) {
        if (armed[slot])
            continue;
#ifdef _WIN32
        std::wcscpy(wideNames[slot], wide.get());
#else
        std::memcpy(names[slot], name, length + 1);
#endif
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
