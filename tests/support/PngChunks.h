// The chunks of a PNG file, for tests that damage a good file in one place
// or build a header-only one: each chunk's place, and its checksum redone.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace png {

using Bytes = std::vector<std::uint8_t>;

struct Chunk {
    std::size_t offset;  // of its length field
    std::uint32_t length;
    std::string type;
    std::size_t dataOffset() const { return offset + 8; }
    std::size_t crcOffset() const { return offset + 8 + length; }
    std::size_t end() const { return offset + 12 + length; }
};

inline std::uint32_t bigEndian32(const Bytes& bytes, std::size_t at)
{
    return std::uint32_t(bytes.at(at)) << 24 | std::uint32_t(bytes.at(at + 1)) << 16 |
           std::uint32_t(bytes.at(at + 2)) << 8 | std::uint32_t(bytes.at(at + 3));
}

inline void putBigEndian32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(at + std::size_t(i)) = std::uint8_t(value >> (24 - 8 * i));
}

inline std::vector<Chunk> chunksOf(const Bytes& file)
{
    std::vector<Chunk> chunks;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const Chunk chunk{at, bigEndian32(file, at), std::string(file.begin() + long(at) + 4, file.begin() + long(at) + 8)};
        chunks.push_back(chunk);
        at = chunk.end();
    }
    return chunks;
}

// The first chunk of the type, or the last one when `last` is set.
inline Chunk find(const Bytes& file, const std::string& type, bool last = false)
{
    Chunk found{0, 0, ""};
    for (const Chunk& chunk : chunksOf(file))
        if (chunk.type == type) {
            found = chunk;
            if (!last)
                break;
        }
    return found;
}

// CRC-32 as PNG computes it, over the type and the data.
inline std::uint32_t crc32(const std::uint8_t* bytes, std::size_t count)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void fixCrc(Bytes& file, const Chunk& chunk)
{
    putBigEndian32(file, chunk.crcOffset(), crc32(file.data() + chunk.offset + 4, chunk.length + 4));
}

inline Bytes chunk(const std::string& type, const Bytes& data)
{
    Bytes bytes(12 + data.size(), 0);
    putBigEndian32(bytes, 0, std::uint32_t(data.size()));
    for (std::size_t i = 0; i < 4 && i < type.size(); ++i)
        bytes[4 + i] = std::uint8_t(type[i]);
    for (std::size_t i = 0; i < data.size(); ++i)
        bytes[8 + i] = data[i];
    fixCrc(bytes, Chunk{0, std::uint32_t(data.size()), type});
    return bytes;
}

inline Bytes signature()
{
    return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
}

inline Bytes header(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth, std::uint8_t colorType,
                    std::uint8_t interlace = 0)
{
    Bytes data(13, 0);
    putBigEndian32(data, 0, width);
    putBigEndian32(data, 4, height);
    data[8] = bitDepth;
    data[9] = colorType;
    data[12] = interlace;
    return chunk("IHDR", data);
}

}  // namespace png
