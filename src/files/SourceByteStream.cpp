#include "files/SourceByteStream.h"

SourceByteStream::SourceByteStream(SourceFile& source, std::uint64_t offset) : source_(source), offset_(offset)
{
    // A source held in memory is read where it lies.
    if (source.memory() != nullptr && offset < source.size()) {
        at_ = source.memory() + offset;
        end_ = source.memory() + source.size();
        offset_ = source.size();
    }
}

bool SourceByteStream::refill()
{
    if (failed_ || offset_ >= source_.size())
        return true;
    std::size_t got = 0;
    if (source_.readAt(offset_, block_, blockBytes, got)) {
        failed_ = true;
        return true;
    }
    if (got == 0)
        return true;  // the file shrank since it was opened
    offset_ += got;
    at_ = block_;
    end_ = block_ + got;
    return false;
}
