#include "gp32view/BufferedFile.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "gp32view/Complain.h"

BufferedFile::~BufferedFile()
{
    if (file_ != nullptr)
        std::fclose(file_);
}

bool BufferedFile::create(const char* path)
{
    path_ = path;
    buffer_.reset(new (std::nothrow) std::uint8_t[bufferBytes]);
    if (!buffer_) {
        complain("not enough memory to write '%s'", path);
        return true;
    }
    file_ = std::fopen(path, "wb");
    if (file_ == nullptr) {
        complain("cannot create '%s': %s", path, std::strerror(errno));
        return true;
    }
    // Our buffer already gathers large blocks; the stream's own would only
    // copy them once more.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    return false;
}

std::uint8_t* BufferedFile::room(std::size_t bytes)
{
    if (bufferBytes - used_ < bytes)
        flush();
    return buffer_.get() + used_;
}

void BufferedFile::write(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (size <= bufferBytes - used_) {
        std::memcpy(buffer_.get() + used_, bytes, size);
        used_ += size;
        return;
    }
    flush();
    writeThrough(bytes, size);
}

void BufferedFile::flush()
{
    writeThrough(buffer_.get(), used_);
    used_ = 0;
}

void BufferedFile::writeThrough(const std::uint8_t* data, std::size_t size)
{
    if (failedWith_ != 0 || size == 0)
        return;
    errno = 0;
    if (std::fwrite(data, 1, size, file_) != size)
        failedWith_ = errno != 0 ? errno : -1;
}

bool BufferedFile::close()
{
    flush();
    errno = 0;
    if (std::fclose(file_) != 0 && failedWith_ == 0)
        failedWith_ = errno != 0 ? errno : -1;
    file_ = nullptr;
    buffer_.reset();
    if (failedWith_ != 0) {
        complain("could not write all of '%s': %s", path_,
                 failedWith_ > 0 ? std::strerror(failedWith_) : "write failed");
        return true;
    }
    return false;
}
