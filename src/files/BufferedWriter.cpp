// Buffered output that stops at the first failed write and reports it once.
#include "files/BufferedWriter.h"

#include <cerrno>
#include <cstring>
#include <new>

bool BufferedWriter::create(const char* path, Mode mode)
{
    path_ = path;
    used_ = 0;
    error_ = noError;
    buffer_.reset(new (std::nothrow) std::uint8_t[bufferBytes]);
    if (!buffer_) {
        complaints_.cannotOpen(path, ENOMEM);
        return true;
    }
    int error = 0;
    if (target_.open(path, mode, error)) {
        complaints_.cannotOpen(path, error);
        buffer_.reset();
        return true;
    }
    // Our own buffer already gathers large chunks; a second copy through the
    // stream's buffer would only cost time.
    std::setvbuf(target_.stream(), nullptr, _IONBF, 0);
    return false;
}

std::uint8_t* BufferedWriter::room(std::size_t bytes)
{
    // flush() empties the buffer even after a failed write, so the pointer returned has room for
    // up to bufferBytes. used_ is not advanced here.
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
    // The gathered bytes go out first to keep the output in order; the new data then skips the
    // buffer, so it may be larger than bufferBytes.
    flush();
    writeThrough(bytes, size);
}

void BufferedWriter::flush()
{
    writeThrough(buffer_.get(), used_);
    used_ = 0;
}

void BufferedWriter::writeThrough(const std::uint8_t* data, std::size_t size)
{
    // After the first failure later data is dropped, and the first error is kept for finish() to
    // report.
    if (failed() || size == 0)
        return;
    // Cleared so that fail() cannot pick up an older error; if the write leaves it 0, EIO stands
    // in.
    errno = 0;
    if (std::fwrite(data, 1, size, target_.stream()) != size)
        fail();
}

void BufferedWriter::fail()
{
    if (!failed())
        error_ = errno != 0 ? errno : EIO;
}

bool BufferedWriter::finish()
{
    flush();
    errno = 0;
    if (!failed() && std::ferror(target_.stream()))
        fail();
    buffer_.reset();
    if (failed()) {
        target_.discard();
    } else {
        int error = 0;
        if (target_.finish(error))
            error_ = error;
        // A clash gets its own message and returns early, so one failure is not reported twice.
        if (failed() && target_.clash() != nullptr) {
            complaints_.sameFile(path_, target_.clash());
            return true;
        }
    }
    if (failed())
        complaints_.cannotWrite(path_, error_);
    return failed();
}

void BufferedWriter::discard()
{
    target_.discard();
    buffer_.reset();
}
