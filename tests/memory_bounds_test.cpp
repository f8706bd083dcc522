// Files made to cost memory out of all proportion to what they hold: a PNG
// that declares a huge picture and carries compressed text that inflates to
// gigabytes, a 3 KB run-length bitmap declaring 46340 x 46340 pixels that it
// leaves almost all unpainted, /dev/zero and FIFOs fed forever. Each run
// is measured by the peak resident memory of the converter as a child
// process, which must stay within 32 MiB of this test's own (a child starts
// with its parent's resident pages). Sanitizers hold memory of their own:
// the test is skipped under them.
#include <gtest/gtest.h>

#if !defined(_WIN32)

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "support/ProgramRun.h"
#include "support/PngChunks.h"
#include "support/PngPictures.h"
#include "support/TestSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#define TEST_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define TEST_UNDER_SANITIZER 1
#endif
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr long slackKiB = 32 * 1024;

long ownPeakKiB()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
#if defined(__APPLE__)
    return usage.ru_maxrss / 1024;
#else
    return usage.ru_maxrss;
#endif
}

// Bits of a deflate stream, the first in the lowest bit of each byte.
class BitWriter {
public:
    void bits(std::uint32_t value, int count)  // value's low bits, lowest first
    {
        for (int i = 0; i < count; ++i)
            bit((value >> i) & 1u);
    }
    void code(std::uint32_t code, int length)  // a Huffman code, its top bit first
    {
        for (int i = length - 1; i >= 0; --i)
            bit((code >> i) & 1u);
    }
    Bytes done() { return bytes_; }

private:
    void bit(std::uint32_t b)
    {
        if (used_ == 0)
            bytes_.push_back(0);
        bytes_.back() = std::uint8_t(bytes_.back() | b << used_);
        used_ = (used_ + 1) % 8;
    }
    Bytes bytes_;
    int used_ = 0;
};

// A zlib stream of `count` zero bytes in one block of fixed codes: a zero,
// then copies of 258 bytes from one back (13 bits each), then zeros.
Bytes zlibOfZeros(std::uint64_t count)
{
    BitWriter out;
    out.bits(1, 1);  // the last block
    out.bits(1, 2);  // fixed codes
    const auto zero = [&] { out.code(0x30, 8); };
    zero();
    std::uint64_t left = count - 1;
    for (; left >= 258; left -= 258) {
        out.code(0xC5, 8);  // length 258
        out.code(0, 5);     // distance 1
    }
    for (; left > 0; --left)
        zero();
    out.code(0, 7);  // end of block
    Bytes stream = {0x78, 0x01};
    const Bytes deflated = out.done();
    stream.insert(stream.end(), deflated.begin(), deflated.end());
    const std::uint32_t adler = std::uint32_t(count % 65521) << 16 | 1u;
    for (int shift = 24; shift >= 0; shift -= 8)
        stream.push_back(std::uint8_t(adler >> shift));
    return stream;
}

class MemoryBounds : public ::testing::Test {
protected:
    void SetUp() override
    {
#if defined(TEST_UNDER_SANITIZER)
        GTEST_SKIP() << "a sanitizer's own memory would be measured with the converter's";
#endif
    }

    ProgramRun convert(const std::vector<std::string>& arguments)
    {
        parentKiB_ = ownPeakKiB();
        return runProgram(TEST_CONVERTER_PROGRAM, arguments);
    }
    void expectWithinBound(const ProgramRun& run, const char* what)
    {
        EXPECT_LE(run.peakKiB, parentKiB_ + slackKiB) << what << ": the converter held " << run.peakKiB / 1024
                                                       << " MiB";
    }

    TempDir dir;
    long parentKiB_ = 0;
};

// Writes `first`, then `pattern` again and again into the FIFO at `path`,
// forever or for `patternBytes`, then `last`; stops where its reader closes
// it, and counts the bytes written. The bytes are made as they are written:
// this process never holds them.
class FeedingFifo {
public:
    FeedingFifo(std::string path, Bytes first, Bytes pattern, std::uint64_t patternBytes = UINT64_MAX,
                Bytes last = {})
        : path_(std::move(path)),
          first_(std::move(first)),
          pattern_(std::move(pattern)),
          patternBytes_(patternBytes),
          last_(std::move(last))
    {
        made_ = mkfifo(path_.c_str(), 0600) == 0;
        if (made_)
            thread_ = std::thread([this] { feed(); });
    }
    ~FeedingFifo()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (made_)
            unlink(path_.c_str());
    }
    bool made() const { return made_; }
    std::uint64_t written() const { return written_; }

private:
    void feed()
    {
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        int fd = -1;
        while (fd < 0 && !stop_) {
            fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                usleep(1000);
        }
        if (fd < 0)
            return;
        fcntl(fd, F_SETFL, 0);  // blocking from here on
        if (put(fd, first_.data(), first_.size())) {
            Bytes block;
            while (block.size() < (1u << 16))
                block.insert(block.end(), pattern_.begin(), pattern_.end());
            block.resize(block.size() / pattern_.size() * pattern_.size());
            std::uint64_t left = patternBytes_;
            bool open = true;
            while (open && left > 0 && !stop_) {
                const std::size_t n = std::size_t(left < block.size() ? left : block.size());
                open = put(fd, block.data(), n);
                if (left != UINT64_MAX)
                    left -= n;
            }
            if (open)
                put(fd, last_.data(), last_.size());
        }
        close(fd);
    }

    // False once the reader is gone.
    bool put(int fd, const std::uint8_t* bytes, std::size_t count)
    {
        while (count > 0 && !stop_) {
            const ssize_t n = write(fd, bytes, count);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            written_ += std::uint64_t(n);
            bytes += n;
            count -= std::size_t(n);
        }
        return true;
    }

    std::string path_;
    Bytes first_;
    Bytes pattern_;
    std::uint64_t patternBytes_;
    Bytes last_;
    bool made_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> written_{0};
    std::thread thread_;
};

}  // namespace

TEST_F(MemoryBounds, CompressedTextOfAHugePictureIsNeverInflated)
{
    // 26754 x 26754 RGB, four zTXt chunks of 64 MiB of text each, no pixels.
    Bytes file = png::signature();
    const Bytes header = png::header(26754, 26754, 8, 2);
    file.insert(file.end(), header.begin(), header.end());
    Bytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
    const Bytes zeros = zlibOfZeros(std::uint64_t{64} << 20);
    text.insert(text.end(), zeros.begin(), zeros.end());
    const Bytes chunk = png::chunk("zTXt", text);
    for (int i = 0; i < 4; ++i)
        file.insert(file.end(), chunk.begin(), chunk.end());
    const Bytes end = png::chunk("IEND", {});
    file.insert(file.end(), end.begin(), end.end());
    writeBytes(dir.file("bomb.png"), file);

    const ProgramRun run = convert({"-i", dir.file("bomb.png"), "-o", dir.file("out.gp32")});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("PNG illisible"), std::string::npos) << run.output;
    expectWithinBound(run, "zTXt chunks");
}

TEST_F(MemoryBounds, ARunLengthPictureCostsThePagesItPaints)
{
    // 46340 x 46340 at 8 bits (2 GiB of indices): 400 rows start with a run
    // of 5 pixels; the rest of the picture is never painted.
    BitmapBuilder bmp;
    bmp.size(46340, 46340, 8);
    bmp.compression = 1;
    bmp.palette = Bytes(1024, 0);
    for (int row = 0; row < 400; ++row)
        bmp.data.insert(bmp.data.end(), {5, 7, 0, 0});
    bmp.data.insert(bmp.data.end(), {0, 1});
    writeBytes(dir.file("bomb.bmp"), bmp.build());

    const ProgramRun run = convert({"-i", dir.file("bomb.bmp"), "-o", "/dev/null", "-8"});
    EXPECT_EQ(run.status, 0) << run.output;
    expectWithinBound(run, "RLE8 of 46340 x 46340");
}

TEST_F(MemoryBounds, SourcesThatAreNoPictureAreRefusedFromTheirFirstBytes)
{
    const ProgramRun zero = convert({"-i", "/dev/zero", "-o", dir.file("out.gp32")});
    EXPECT_EQ(zero.status, 1);
    EXPECT_EQ(zero.output, "ERREUR : '/dev/zero' n'est pas un bitmap.\n");
    expectWithinBound(zero, "/dev/zero");

    struct Case {
        const char* what;
        Bytes first, pattern;
        std::string reason;
        bool readAtOnce;  // refused from its first bytes
    };
    const Case cases[] = {
        {"text, forever", {}, {'a', 'b', 'c', '\n'}, "n'est pas un bitmap.\n", true},
        {"BM, then zeros forever", {'B', 'M'}, {0}, ": en-t\xEAte de 0 octets non pris en charge.\n", true},
        // A bitmap by its first bytes, whose information header would reach
        // 1.2 GiB: counted that far, for the check of its end, not held.
        {"BM 0 0, forever", {}, {'B', 'M', 0, 0}, ": les pixels commencent dans l'en-t\xEAte (position 1296171008).\n",
         false},
    };
    for (const Case& c : cases) {
        const std::string fifo = dir.file("fifo");
        FeedingFifo feeder(fifo, c.first, c.pattern);
        ASSERT_TRUE(feeder.made());
        const ProgramRun run = convert({"-i", fifo, "-o", dir.file("out.gp32")});
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(run.output, "ERREUR : '" + fifo + "' " + c.reason) << c.what;
        expectWithinBound(run, c.what);
        // The converter is gone; the feeder stops at its next write.
        if (c.readAtOnce) {
            EXPECT_LT(feeder.written(), std::uint64_t{64} << 20) << c.what;
        }
    }
}

#endif

#if !defined(_WIN32) && defined(GP32CONV_HAVE_PNG)

TEST_F(MemoryBounds, APngThroughAPipeIsReadAsItIsDecoded)
{
    // 4 x 1 RGB through a FIFO, with 256 MiB of text before its pixels: the
    // text is passed over as it comes, never held.
    const std::uint32_t textBytes = 256u << 20;
    Bytes first = png::signature();
    const Bytes header = png::header(4, 1, 8, 2);
    first.insert(first.end(), header.begin(), header.end());
    const Bytes frame = {std::uint8_t(textBytes >> 24), std::uint8_t(textBytes >> 16), std::uint8_t(textBytes >> 8),
                         std::uint8_t(textBytes), 't', 'E', 'X', 't', 'k', 0};
    first.insert(first.end(), frame.begin(), frame.end());
    Bytes last = {0, 0, 0, 0};  // the text's checksum, never looked at
    const Bytes pixels = png::chunk("IDAT", png::storedZlib({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    const Bytes end = png::chunk("IEND", {});
    last.insert(last.end(), pixels.begin(), pixels.end());
    last.insert(last.end(), end.begin(), end.end());
    const std::string fifo = dir.file("fifo");
    FeedingFifo feeder(fifo, first, {'x'}, textBytes - 2, last);
    ASSERT_TRUE(feeder.made());
    const ProgramRun run = convert({"-i", fifo, "-o", dir.file("out.gp32")});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "Loading a 4x1 24bits (0 colors) picture...\n");
    EXPECT_EQ(readBytes(dir.file("out.gp32")).size(), 8u);
    expectWithinBound(run, "a PNG with 256 MiB of text through a pipe");
}

#endif
