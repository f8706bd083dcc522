// The bytes of a source from an offset to its end, read a block at a time.
#pragma once

#include <cstdint>

#include "files/ByteStream.h"
#include "files/SourceFile.h"

class SourceByteStream final : public ByteStream {
public:
    SourceByteStream(SourceFile& source, std::uint64_t offset);

    // The bytes ended because the system failed a read (errno in the
    // source's lastError()), not because the source did.
    bool failed() const { return failed_; }

private:
    [[nodiscard]] bool refill() override;

    static constexpr std::size_t blockBytes = std::size_t{64} << 10;

    SourceFile& source_;
    std::uint64_t offset_;
    bool failed_ = false;
    std::uint8_t block_[blockBytes];
};
