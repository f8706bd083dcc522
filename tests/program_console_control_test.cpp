// Ctrl-C on a Windows console in the middle of an output, for both
// programs: the console control handler removes the temporary file, the old
// target stays as it was, and the console gets back the code page it had
// before the run, which the converter had set to 1252 for its messages.
// Wine gives a program a console only on a terminal: CI runs this test on
// one, and skips it elsewhere with the reason.
#include <gtest/gtest.h>

#if defined(_WIN32)

#include <filesystem>
#include <string>
#include <vector>

#include "support/ProgramProcess.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The size of the first temporary file of `folder` that holds bytes, found
// by its mark; 0 while there is none.
std::uint64_t temporaryBytes(const fs::path& folder)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().filename().wstring().find(L".part-") == std::wstring::npos)
            continue;
        // Asked of the file itself: a folder's listing may tell an old size.
        const HANDLE file = CreateFileW(entry.path().c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        LARGE_INTEGER size = {};
        const bool known = file != INVALID_HANDLE_VALUE && GetFileSizeEx(file, &size);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        if (known && size.QuadPart > 0)
            return std::uint64_t(size.QuadPart);
    }
    return 0;
}

}  // namespace

TEST(ConsoleControl, WindowsCtrlCInTheMiddleOfAnOutputRemovesItAndPutsTheCodePageBack)
{
    DWORD mode = 0;
    if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode))
        GTEST_SKIP() << "standard output is no console here (wine gives one only on a terminal; CI runs this test "
                        "on one)";
    const UINT before = GetConsoleOutputCP();
    ASSERT_TRUE(SetConsoleOutputCP(850));

    TempDir dir;
    // A noisy 8-bit picture, large enough that each output takes a while
    // to write: its C source is some 34 MB, its PNG some 9 MB of deflated
    // noise.
    constexpr int side = 2048;
    BitmapBuilder bmp;
    bmp.size(side, side, 8);
    for (int entry = 0; entry < 256; ++entry)
        bmp.palette.insert(bmp.palette.end(), {std::uint8_t(entry), std::uint8_t(255 - entry), 0x80, 0});
    bmp.pixels.resize(std::size_t(side) * side);
    std::uint32_t noise = 12345;
    for (std::uint8_t& pixel : bmp.pixels) {
        noise = noise * 1103515245u + 12345u;
        pixel = std::uint8_t(noise >> 24);
    }
    struct Case {
        const char* what;
        std::string program;
        std::vector<std::string> arguments;
        const char* target;
    };
    const Case cases[] = {
        {"gp32conv", TEST_CONVERTER_PROGRAM, {"-i", "in.bmp", "-o", "out.c", "-t", "picture"}, "out.c"},
#if defined(GP32CONV_HAVE_PNG)
        {"gp32view", TEST_VIEWER_PROGRAM, {"--width", std::to_string(side), "in.gp32", "out.png"}, "out.png"},
#endif
    };
    for (const Case& c : cases) {
        const fs::path folder = pathOf(dir.file(c.what));
        fs::create_directories(folder);
        writeBytes((folder / "in.bmp").string(), bmp.build());
        // Raw GP32 words for the viewer, noise too: any bytes are some
        // colour, and noise is slow to deflate.
        std::string words(std::size_t(side) * side * 2, '\0');
        for (char& byte : words) {
            noise = noise * 1103515245u + 12345u;
            byte = char(noise >> 24);
        }
        putBytes(folder / "in.gp32", words);
        const std::string old = "the old target, which must stay";
        putBytes(folder / c.target, old);

        StartedProgram run = startProgram(c.program, c.arguments, folder);
        ASSERT_TRUE(run.started) << c.what;
        // Held as soon as its temporary file holds bytes, so that the
        // event surely comes in the middle of the output.
        bool writing = false;
        for (int wait = 0; wait < 60000 && !writing; ++wait) {
            if (WaitForSingleObject(run.process.hProcess, 0) == WAIT_OBJECT_0)
                break;
            writing = temporaryBytes(folder) > 0;
            if (writing)
                SuspendThread(run.process.hThread);
            else
                Sleep(1);
        }
        writing = writing && temporaryBytes(folder) > 0;
        if (!writing) {
            waitForProgram(run, 60000);
            ADD_FAILURE() << c.what << " ended before its output was seen part way";
            continue;
        }
        // The program's messages go to this console: it shows them in code
        // page 1252 while the program runs.
        EXPECT_EQ(GetConsoleOutputCP(), 1252u) << c.what;
        // The test itself ignores the Ctrl-C it sends to every process of
        // the console. The event comes while the program is held in the
        // middle of its output, and is handled (on a thread of its own, as
        // the system starts one) once it is let go again, with most of the
        // output still to write.
        SetConsoleCtrlHandler(nullptr, TRUE);
        ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
        ResumeThread(run.process.hThread);
        // The system ends the program, and gives it no status of its own
        // (wine's is 0): the files and the console tell.
        EXPECT_NE(waitForProgram(run, 60000), -1) << c.what << " did not end";
        Sleep(200);
        SetConsoleCtrlHandler(nullptr, FALSE);

        EXPECT_EQ(temporaryBytes(folder), 0u) << c.what;
        std::vector<std::string> names = entryNames(folder);
        EXPECT_EQ(names, (std::vector<std::string>{"in.bmp", "in.gp32", c.target})) << c.what << ": files left";
        EXPECT_TRUE(bytesOf(folder / c.target) == old) << c.what << ": the old target was replaced";
        EXPECT_EQ(GetConsoleOutputCP(), 850u) << c.what << " left the console in another code page";
        SetConsoleOutputCP(850);
    }
    SetConsoleOutputCP(before);
}

#else

TEST(ConsoleControl, WindowsCtrlCInTheMiddleOfAnOutputRemovesItAndPutsTheCodePageBack)
{
    GTEST_SKIP() << "a Windows console's own events; the POSIX signals have their own tests";
}

#endif
