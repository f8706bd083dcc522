// Buffered output with the converter's own complaints about failed files.
#include "gp32/OutputFile.h"

#include <cstring>

OutputFile::~OutputFile()
{
    if (file_ != nullptr)
        std::fclose(file_);
}

bool OutputFile::open(const char* path, Mode mode)
{
    path_ = path;
    file_ = std::fopen(path, mode == Mode::text ? "w" : "wb");
    if (file_ == nullptr) {
        // The converter has always said "en lecture" here; scripts match on it.
        std::printf("ERREUR : '%s' ne peut pas \xEAtre ouvert en lecture !\n\n", path);
        return false;
    }
    // Our own buffer already gathers large chunks; a second copy through the
    // stream's buffer would only cost time.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    buffer_.reset(new std::uint8_t[bufferBytes]);
    return true;
}

std::uint8_t* OutputFile::room(std::size_t bytes)
{
    if (bufferBytes - used_ < bytes)
        flush();
    return buffer_.get() + used_;
}

void OutputFile::write(const void* data, std::size_t size)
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

void OutputFile::flush()
{
    writeThrough(buffer_.get(), used_);
    used_ = 0;
}

void OutputFile::writeThrough(const std::uint8_t* data, std::size_t size)
{
    if (!failed_ && size > 0 && std::fwrite(data, 1, size, file_) != size)
        failed_ = true;
}

bool OutputFile::close()
{
    flush();
    if (std::ferror(file_))
        failed_ = true;
    if (std::fclose(file_) != 0)
        failed_ = true;
    file_ = nullptr;
    buffer_.reset();
    if (failed_)
        std::printf("ERREUR : '%s' n'a pas pu \xEAtre \xE9" "crit enti\xE8rement.\n", path_);
    return !failed_;
}
