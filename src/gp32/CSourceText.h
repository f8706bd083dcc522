// The values of the C source array as text, "0xF800, " each, sixteen a line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gp32/ColorEncoding.h"

constexpr std::size_t cSourceValuesPerLine = 16;
constexpr std::size_t cSourceValueBytes = 8;  // "0xF800, "
// A tab, sixteen values and the line end.
constexpr std::size_t cSourceLineBytes = 1 + cSourceValuesPerLine * cSourceValueBytes + 1;

// The most putValueLines() writes for `count` values: a partial line is no
// longer than a full one. The caller keeps `count` small enough not to overflow.
constexpr std::size_t cSourceTextBytes(std::size_t count)
{
    return (count + cSourceValuesPerLine - 1) / cSourceValuesPerLine * cSourceLineBytes;
}

// The text of `count` values that start a line (column counter 0): a tab
// before every sixteen, a line end after every full sixteen. A last partial
// line gets no line end, so that what follows goes on the same line. Returns
// the number of bytes written at `at`.
std::size_t putValueLines(std::uint8_t* at, const Rgb565* values, std::size_t count);
