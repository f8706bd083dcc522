// A program run as a child process, as a shell runs it: what it printed
// on standard output (a pipe, or a pseudo-terminal), its exit status, and
// the most memory it held (its peak resident set, from wait4). POSIX only.
#pragma once

#if !defined(_WIN32)

#include <fcntl.h>
#include <locale.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#if __has_include(<pty.h>)
#include <pty.h>
#else
#include <util.h>
#endif

#include <string>
#include <vector>

struct ProgramRun {
    int status = -1;  // the exit status; -1 when the child did not exit
    std::string output;
    long peakKiB = 0;
};

enum class ProgramOutput { pipe, terminal };

// Whether the system has the locale `name`, for runs that set LC_ALL to it.
inline bool localeExists(const char* name)
{
    const locale_t locale = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return false;
    freelocale(locale);
    return true;
}

// Runs `program` with `arguments` and the environment `environment`
// ("NAME=value" each), its standard input from /dev/null.
inline ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         ProgramOutput output = ProgramOutput::pipe, const std::vector<std::string>& environment = {})
{
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& setting : environment)
        envp.push_back(const_cast<char*>(setting.c_str()));
    envp.push_back(nullptr);

    ProgramRun run;
    int reading = -1;
    pid_t child;
    if (output == ProgramOutput::terminal) {
        // A raw terminal passes every byte through as it is.
        struct termios raw = {};
        cfmakeraw(&raw);
        child = forkpty(&reading, nullptr, &raw, nullptr);
    } else {
        int ends[2];
        if (pipe(ends) != 0)
            return run;
        child = fork();
        if (child == 0) {
            dup2(ends[1], STDOUT_FILENO);
            close(ends[0]);
            close(ends[1]);
        } else {
            close(ends[1]);
            reading = ends[0];
        }
    }
    if (child < 0)
        return run;
    if (child == 0) {
        const int nothing = open("/dev/null", O_RDONLY);
        if (nothing >= 0)
            dup2(nothing, STDIN_FILENO);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(reading, buffer, sizeof buffer);
        if (got <= 0)
            break;  // the end of the pipe; EIO once the terminal's other side is closed
        run.output.append(buffer, std::size_t(got));
    }
    close(reading);
    int status = 0;
    struct rusage usage = {};
    if (wait4(child, &status, 0, &usage) == child) {
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.peakKiB = usage.ru_maxrss;  // KiB on Linux, bytes on macOS
#if defined(__APPLE__)
        run.peakKiB /= 1024;
#endif
    }
    return run;
}

#endif
