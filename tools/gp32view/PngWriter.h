// Writes what the viewer decoded as a PNG: a raw picture as 8-bit RGBA, an
// index stream as an 8-bit palette picture with the palette file's colours.
#pragma once

#include "gp32view/BitmapWriter.h"

// Both return true on failure, after reporting it on standard error; a
// viewer built without libspng reports every PNG so.
[[nodiscard]] bool writePng(const char* path, const RawImage& picture);
[[nodiscard]] bool writePng(const char* path, const IndexedImage& picture);
