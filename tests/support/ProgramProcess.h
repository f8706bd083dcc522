// The built programs run as a user runs them: a process of their own,
// started with a command line of UTF-8 arguments (on Windows handed over as
// the UTF-16 command line that the system gives every program), in a folder,
// with their standard output and error in files. File names may be any
// UTF-8 text: they are made and read here through std::filesystem's own
// form of the name.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// The path of a UTF-8 name, whatever the system's own form of names is.
inline std::filesystem::path pathOf(const std::string& utf8)
{
    return std::filesystem::u8path(utf8);
}

inline std::string bytesOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void putBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// The UTF-8 names of the entries of `folder`, sorted.
inline std::vector<std::string> entryNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().u8string());
    std::sort(names.begin(), names.end());
    return names;
}

struct ProgramOutcome {
    int status = -1;
    std::string output;  // standard output
    std::string errors;  // standard error
};

#if defined(_WIN32)

inline std::wstring wideOf(const std::string& utf8)
{
    return pathOf(utf8).wstring();
}

// One argument as the system's command-line parser takes it back: quoted,
// with the backslashes before a quote doubled.
inline std::wstring quotedArgument(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

// A started program; its standard output and error go to `output` and
// `errors` when they are given, and are the test's own otherwise.
struct StartedProgram {
    PROCESS_INFORMATION process = {};
    bool started = false;
};

inline StartedProgram startProgram(const std::string& program, const std::vector<std::string>& arguments,
                                   const std::filesystem::path& folder, HANDLE output = nullptr,
                                   HANDLE errors = nullptr)
{
    std::wstring commandLine = quotedArgument(wideOf(program));
    for (const std::string& argument : arguments)
        commandLine += L" " + quotedArgument(wideOf(argument));
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    if (output != nullptr) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = output;
        startup.hStdError = errors;
    }
    StartedProgram started;
    const std::wstring place = folder.wstring();
    started.started = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, output != nullptr, 0, nullptr,
                                     place.c_str(), &startup, &started.process) != 0;
    return started;
}

// Waits for the program's end; its exit status, -1 when it did not end in
// `milliseconds`.
inline int waitForProgram(StartedProgram& program, DWORD milliseconds)
{
    if (!program.started)
        return -1;
    if (WaitForSingleObject(program.process.hProcess, milliseconds) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(program.process.hProcess, &code);
    CloseHandle(program.process.hThread);
    CloseHandle(program.process.hProcess);
    program.started = false;
    return int(code);
}

inline ProgramOutcome runProgram(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::filesystem::path& folder)
{
    ProgramOutcome outcome;
    const std::filesystem::path outputFile = folder.parent_path() / (folder.filename().wstring() + L".stdout");
    const std::filesystem::path errorFile = folder.parent_path() / (folder.filename().wstring() + L".stderr");
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    const HANDLE output = CreateFileW(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    const HANDLE errors = CreateFileW(errorFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE || errors == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "no files for the program's output";
        return outcome;
    }
    StartedProgram started = startProgram(program, arguments, folder, output, errors);
    CloseHandle(output);
    CloseHandle(errors);
    if (!started.started) {
        ADD_FAILURE() << "could not start " << program;
        return outcome;
    }
    outcome.status = waitForProgram(started, 120000);
    if (outcome.status == -1)
        ADD_FAILURE() << program << " did not end within two minutes";
    outcome.output = bytesOf(outputFile);
    outcome.errors = bytesOf(errorFile);
    std::filesystem::remove(outputFile);
    std::filesystem::remove(errorFile);
    return outcome;
}

#else

inline ProgramOutcome runProgram(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::filesystem::path& folder)
{
    ProgramOutcome outcome;
    const std::string outputFile = folder.string() + ".stdout";
    const std::string errorFile = folder.string() + ".stderr";
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int output = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errors = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (output < 0 || errors < 0 || chdir(folder.c_str()) != 0)
            _exit(126);
        dup2(output, STDOUT_FILENO);
        dup2(errors, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "could not run " << program;
        return outcome;
    }
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.output = bytesOf(outputFile);
    outcome.errors = bytesOf(errorFile);
    std::filesystem::remove(outputFile);
    std::filesystem::remove(errorFile);
    return outcome;
}

#endif
