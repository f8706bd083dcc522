// The packets of a run-length index stream, one after another with no
// header and no end marker:
//   literal  n (1..127), then the n bytes themselves
//   run      0x80 + (L - 4), then the repeated byte once; L equal bytes, 4..131
// The first byte of a packet is never 0. The converter writes them and the
// viewer reads them back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace runlength {

constexpr std::size_t shortestRun = 4;
constexpr std::size_t longestRun = 131;
constexpr std::size_t longestLiteral = 127;
constexpr std::uint8_t runMark = 0x80;
constexpr std::size_t largestPacket = 1 + longestLiteral;

static_assert(runMark + (longestRun - shortestRun) == 0xFF, "a run's length fills the first byte exactly");
static_assert(longestLiteral < runMark, "a literal's count stays below the run mark");

}  // namespace runlength
