// Buffered output that stops at the first failed write and reports it once.
#include "gp32/BufferedWriter.h"

#include <cerrno>
#include <cstring>
#include <new>

// Finds a file still open only when close() was not reached: bytes left in the buffer are then
// dropped without a complaint.
BufferedWriter::~BufferedWriter()
{
    if (file_ != nullptr)
        std::fclose(file_);
}

bool BufferedWriter::open(const char* path, Mode mode)
{
    // Only the pointer is kept, so the string must last until close(), which may name it in a
    // complaint.
    path_ = path;
    buffer_.reset(new (std::nothrow) std::uint8_t[bufferBytes]);
    if (!buffer_) {
        complaints_.cannotOpen(path, ENOMEM);
        return false;
    }
    errno = 0;
    file_ = std::fopen(path, mode == Mode::text ? "w" : "wb");
    if (file_ == nullptr) {
        complaints_.cannotOpen(path, errno);
        buffer_.reset();
        return false;
    }
    // Our own buffer already gathers large chunks; a second copy through the
    // stream's buffer would only cost time.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    return true;
}

std::uint8_t* BufferedWriter::room(std::size_t bytes)
{
    if (bufferBytes - used_ < bytes)
        flush();
    return buffer_.get() + used_;
}

void BufferedWriter::write(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (size <= bufferBytes - used_) {
        std::memcpy(buffer_.get() + used_, bytes, size);
        used_ += size;
        return;
    }
    // What is buffered goes out first, to keep the order. With 262,000 of the 262,144 bytes used,
    // a 200-byte write flushes, then goes straight to the file and leaves the buffer empty.
    flush();
    writeThrough(bytes, size);
}

void BufferedWriter::flush()
{
    writeThrough(buffer_.get(), used_);
    // Emptied even after a failure, so that room() still has space to give and the caller can
    // carry on until close() reports.
    used_ = 0;
}

void BufferedWriter::writeThrough(const std::uint8_t* data, std::size_t size)
{
    if (failed() || size == 0)
        return;
    errno = 0;
    if (std::fwrite(data, 1, size, file_) != size)
        fail();
}

void BufferedWriter::fail()
{
    // The first errno is kept; 0 counts as a failure too, since noError is -1.
    if (!failed())
        error_ = errno;
}

bool BufferedWriter::close()
{
    flush();
    errno = 0;
    if (std::ferror(file_))
        fail();
    if (std::fclose(file_) != 0)
        fail();
    file_ = nullptr;
    buffer_.reset();
    if (failed())
        complaints_.cannotWrite(path_, error_);
    return !failed();
}
