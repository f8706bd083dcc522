#include "program/ProgramMain.h"

#include "console/Console.h"

#if defined(_WIN32)

#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <new>

#include <windows.h>
#include <shellapi.h>

#include "console/Utf8.h"
#include "files/PendingTemporaries.h"

namespace {

struct LocalFreer {
    void operator()(wchar_t** arguments) const { LocalFree(arguments); }
};

// The UTF-8 arguments, the pointers to them first, then their bytes, in one
// block; its first `count` pointers are the arguments. nullptr when the
// command line or the memory cannot be had.
std::unique_ptr<char[]> utf8Arguments(int& count)
{
    int wideCount = 0;
    const std::unique_ptr<wchar_t*, LocalFreer> wide(CommandLineToArgvW(GetCommandLineW(), &wideCount));
    if (!wide || wideCount < 1)
        return nullptr;
    const std::size_t pointers = (std::size_t(wideCount) + 1) * sizeof(char*);
    std::size_t bytes = pointers;
    for (int i = 0; i < wideCount; ++i) {
        const std::size_t units = std::wcslen(wide.get()[i]);
        if (units > (SIZE_MAX - bytes - 1) / utf8BytesPerUtf16Unit)
            return nullptr;
        bytes += units * utf8BytesPerUtf16Unit + 1;
    }
    std::unique_ptr<char[]> block(new (std::nothrow) char[bytes]);
    if (!block)
        return nullptr;
    char** arguments = reinterpret_cast<char**>(block.get());
    char* text = block.get() + pointers;
    for (int i = 0; i < wideCount; ++i) {
        const wchar_t* argument = wide.get()[i];
        arguments[i] = text;
        text += utf16ToUtf8(reinterpret_cast<const char16_t*>(argument), std::wcslen(argument), text);
        *text++ = '\0';
    }
    arguments[wideCount] = nullptr;
    count = wideCount;
    return block;
}

}  // namespace

int runProgram(int argc, char* argv[], ProgramRun run)
{
    pending::watchSignals();
    const ConsoleSession console;
    int count = 0;
    const std::unique_ptr<char[]> arguments = utf8Arguments(count);
    if (!arguments)
        return run(argc, argv);  // the runtime's own, which name what its code page can
    return run(count, reinterpret_cast<const char* const*>(arguments.get()));
}

#else

int runProgram(int argc, char* argv[], ProgramRun run)
{
    // Where the messages go is looked at here, once, and not in the run
    // itself, which the tests call in their own process.
    const ConsoleSession console;
    return run(argc, argv);
}

#endif
