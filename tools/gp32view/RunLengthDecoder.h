// The way back from the converter's run-length index stream (packets as
// gp32/RunLengthPackets.h lays them out).
#pragma once

#include <cstddef>
#include <cstdint>

struct RunLengthCheck {
    enum class Problem { none, zeroPacket, truncatedPacket, tooLong };
    Problem problem = Problem::none;
    std::size_t offset = 0;         // where the bad packet starts
    std::uint64_t decodedSize = 0;  // bytes the stream stands for, when there is no problem
};

// Walks the packets without writing anything, stopping at the first fault or
// once the decoded size passes `largestDecoded`.
RunLengthCheck checkRunLength(const std::uint8_t* packets, std::size_t size, std::uint64_t largestDecoded);

// Decodes a stream that checkRunLength() accepted into `into`, which holds
// its decodedSize bytes.
void decodeRunLength(const std::uint8_t* packets, std::size_t size, std::uint8_t* into);
