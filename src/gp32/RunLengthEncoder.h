// Run-length encoding of the index stream (packets as RunLengthPackets.h
// lays them out), written into any byte sink. A run is only taken where at least five bytes remain (its four equal bytes
// and one more), so four equal bytes at the very end go out as literals; the
// data is one sequence, so packets run on across row ends.
//
// A sink offers `std::uint8_t* room(std::size_t bytes)`, at least `bytes`
// writable bytes, and `void commit(std::size_t bytes)`, which keeps that many
// of them. OutputFile is one, so the packets go straight into its buffer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "files/ByteOrder.h"
#include "gp32/RunLengthPackets.h"

namespace runlength {

namespace detail {

constexpr std::uint64_t everyByte = 0x0101010101010101ull;
constexpr std::uint64_t lowSevenBits = 0x7F7F7F7F7F7F7F7Full;

// 0x80 in each byte of `x` that is zero, 0 in the others. Exact: no carry
// crosses from one byte into the next.
constexpr std::uint64_t markZeroBytes(std::uint64_t x)
{
    return ~(((x & lowSevenBits) + lowSevenBits) | x | lowSevenBits);
}

// Index of the lowest byte of `x` that is not zero; `x` must not be 0.
inline std::size_t lowestNonZeroByte(std::uint64_t x)
{
#if defined(__GNUC__) || defined(__clang__)
    return static_cast<std::size_t>(__builtin_ctzll(x)) / 8;
#else
    std::size_t index = 0;
    while ((x & 0xFF) == 0) {
        x >>= 8;
        ++index;
    }
    return index;
#endif
}

// The first position q >= from where a run may start: q + 4 < size and the
// bytes q .. q+3 equal. `size` when there is none. Most data has no such
// place for long stretches, so eight starting positions are tried per step.
inline std::size_t findRunStart(const std::uint8_t* data, std::size_t from, std::size_t size)
{
    if (size <= shortestRun)
        return size;
    const std::size_t lastStart = size - shortestRun - 1;
    std::size_t q = from;
    // A step reads the bytes q .. q+10, all below size while q+7 <= lastStart.
    for (; q + 7 <= lastStart; q += 8) {
        const std::uint64_t first = readU64LE(data + q);
        const std::uint64_t unequal = (first ^ readU64LE(data + q + 1)) |
                                      (first ^ readU64LE(data + q + 2)) |
                                      (first ^ readU64LE(data + q + 3));
        const std::uint64_t starts = markZeroBytes(unequal);
        if (starts != 0)
            return q + lowestNonZeroByte(starts);
    }
    for (; q <= lastStart; ++q) {
        const std::uint8_t value = data[q];
        if (data[q + 1] == value && data[q + 2] == value && data[q + 3] == value)
            return q;
    }
    return size;
}

// Length of the run starting at `start`, whose first four bytes are equal:
// it ends at the first other byte, at the end of the data, or at 131.
inline std::size_t runLengthAt(const std::uint8_t* data, std::size_t start, std::size_t size)
{
    const std::size_t limit = std::min(longestRun, size - start);
    const std::uint8_t value = data[start];
    const std::uint64_t pattern = everyByte * value;
    std::size_t length = shortestRun;
    for (; length + 8 <= limit; length += 8) {
        const std::uint64_t other = readU64LE(data + start + length) ^ pattern;
        if (other != 0)
            return length + lowestNonZeroByte(other);
    }
    while (length < limit && data[start + length] == value)
        ++length;
    return length;
}

// Writes packets into windows of the sink, asking for a new window only when
// the largest packet might no longer fit.
template <typename Sink>
class PacketWriter {
public:
    explicit PacketWriter(Sink& sink) : sink_(sink) {}

    void literal(const std::uint8_t* bytes, std::size_t count)
    {
        makeRoom();
        *next_++ = static_cast<std::uint8_t>(count);
        std::memcpy(next_, bytes, count);
        next_ += count;
    }

    void run(std::uint8_t value, std::size_t length)
    {
        makeRoom();
        next_[0] = static_cast<std::uint8_t>(runMark + (length - shortestRun));
        next_[1] = value;
        next_ += 2;
    }

    void finish() { sink_.commit(static_cast<std::size_t>(next_ - begin_)); }

private:
    // Large enough that a window costs little, small enough that the sink's
    // buffer is nearly full before it has to flush.
    static constexpr std::size_t windowBytes = std::size_t{16} << 10;

    void makeRoom()
    {
        if (static_cast<std::size_t>(end_ - next_) >= largestPacket)
            return;
        sink_.commit(static_cast<std::size_t>(next_ - begin_));
        begin_ = next_ = sink_.room(windowBytes);
        end_ = begin_ + windowBytes;
    }

    Sink& sink_;
    std::uint8_t* begin_ = nullptr;
    std::uint8_t* next_ = nullptr;
    std::uint8_t* end_ = nullptr;
};

}  // namespace detail

// The data comes a piece at a time (the rows of a picture, in whatever order
// they are read, or the whole of it at once): every piece is taken into a
// small window (kept in the encoder itself, so that there is nothing to
// allocate), and a packet is decided only once the bytes it depends on are
// known, so that the result is the encoding of all the pieces joined.
template <typename Sink>
class StreamEncoder {
public:
    explicit StreamEncoder(Sink& sink) : out_(sink) {}
    StreamEncoder(const StreamEncoder&) = delete;
    StreamEncoder& operator=(const StreamEncoder&) = delete;

    void add(const std::uint8_t* bytes, std::size_t size)
    {
        while (size > 0) {
            const std::size_t taken = std::min(size, windowBytes - held_);
            std::memcpy(window_ + held_, bytes, taken);
            held_ += taken;
            bytes += taken;
            size -= taken;
            if (held_ == windowBytes)
                encodeKnown();
        }
    }

    // Encodes what is left as the end of the data.
    void finish()
    {
        const std::uint8_t* data = window_;
        while (scanned_ < held_) {
            const std::size_t runStart = detail::findRunStart(data, scanned_, held_);
            scanned_ = runStart;
            flushLiterals(scanned_);
            if (runStart == held_)
                break;
            const std::size_t length = detail::runLengthAt(data, runStart, held_);
            out_.run(data[runStart], length);
            scanned_ = pending_ = runStart + length;
        }
        flushLiterals(held_);
        out_.finish();
    }

private:
    // A decision at position p looks at most at the bytes p .. p + 131: the
    // run there and whether a fifth byte follows its first four.
    static constexpr std::size_t lookahead = longestRun + 1;
    static constexpr std::size_t windowBytes = std::size_t{64} << 10;

    // Writes the pending literal bytes before `end` in packets of 127 counted
    // from the first of them, the last one shorter.
    void flushLiterals(std::size_t end)
    {
        while (pending_ < end) {
            const std::size_t count = std::min(longestLiteral, end - pending_);
            out_.literal(window_ + pending_, count);
            pending_ += count;
        }
    }

    // Decides every packet that later bytes cannot change, then keeps only
    // the undecided bytes at the start of the window.
    void encodeKnown()
    {
        const std::uint8_t* data = window_;
        const std::size_t safeEnd = held_ - lookahead;
        while (scanned_ < safeEnd) {
            // Run starts are found up to held_ - 5: none before runStart.
            const std::size_t runStart = detail::findRunStart(data, scanned_, held_);
            if (runStart >= safeEnd) {
                scanned_ = safeEnd;
                // Full literal packets only: the last one may still grow.
                while (scanned_ - pending_ >= longestLiteral) {
                    out_.literal(data + pending_, longestLiteral);
                    pending_ += longestLiteral;
                }
                break;
            }
            flushLiterals(runStart);
            const std::size_t length = detail::runLengthAt(data, runStart, held_);
            out_.run(data[runStart], length);
            scanned_ = pending_ = runStart + length;
        }
        std::memmove(window_, data + pending_, held_ - pending_);
        held_ -= pending_;
        scanned_ -= pending_;
        pending_ = 0;
    }

    detail::PacketWriter<Sink> out_;
    std::uint8_t window_[windowBytes];
    std::size_t held_ = 0;     // bytes in the window
    std::size_t pending_ = 0;  // start of the bytes not yet written
    std::size_t scanned_ = 0;  // bytes before this hold no run start
};

}  // namespace runlength
