// The number of palette entries a reduction may choose, as --colors gives it.
#pragma once

// The fewest entries worth choosing: one colour beside the transparent one.
constexpr int fewestReducedColors = 2;

// Decimal digits only (no sign, no blank, no other base), naming 2 to 256;
// true when `text` is not that (`count` is then left as it was). Leading
// zeros are only digits: "016" is 16.
[[nodiscard]] bool parseColorCount(const char* text, int& count);
