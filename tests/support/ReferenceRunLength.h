// The run-length rule written as plainly as it reads, one byte at a time: the
// reference that the converter's word-at-a-time encoder must match byte for
// byte, in the tests and in the fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline std::vector<std::uint8_t> encodeRunLengthByteByByte(const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> out;
    const std::size_t n = data.size();
    std::size_t p = 0, s = 0, pending = 0;
    auto literal = [&] {
        out.push_back(std::uint8_t(pending));
        out.insert(out.end(), data.begin() + std::ptrdiff_t(s), data.begin() + std::ptrdiff_t(s + pending));
    };
    while (p < n) {
        if (p + 4 < n && data[p] == data[p + 1] && data[p] == data[p + 2] && data[p] == data[p + 3]) {
            if (pending > 0)
                literal();
            std::size_t length = 4;
            while (p + length < n && length < 131 && data[p + length] == data[p])
                ++length;
            out.push_back(std::uint8_t(0x80 + (length - 4)));
            out.push_back(data[p]);
            p += length;
            s = p;
            pending = 0;
        } else {
            ++pending;
            ++p;
            if (pending == 127) {
                literal();
                pending = 0;
                s = p;
            }
        }
    }
    if (pending > 0)
        literal();
    return out;
}
