// The complaints about a source that more than one reader makes.
#pragma once

#include <cstdint>

// "... ne peut pas être lu (reason)": the system failed a read; `error` is its errno.
void sayUnreadable(const char* path, int error);

// The pixels stop before the end of the picture.
void sayCutShort(const char* path);

// Neither a bitmap nor any other picture the converter reads.
void sayNotABitmap(const char* path);

// Fewer bytes than a bitmap's headers.
void sayTooShort(const char* path);

// More pixels than the converter takes, or a stream too long to hold.
void sayTooLarge(const char* path, std::int32_t width, std::int32_t height);
