// The viewer's output: a PNG when its name ends in ".png" (in any case),
// otherwise a bitmap.
#pragma once

#include "gp32view/BitmapWriter.h"

bool namesPng(const char* path);

// Both return true on failure, after reporting it on standard error.
[[nodiscard]] bool writePicture(const char* path, const RawImage& picture);
[[nodiscard]] bool writePicture(const char* path, const IndexedImage& picture);
