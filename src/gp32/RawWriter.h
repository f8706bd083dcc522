// The raw GP32 picture: one little-endian colour word per pixel, no header.
#pragma once

#include "gp32/ColorKey.h"
#include "picture/PictureView.h"

// Writes every pixel of the view, rows in output order, the flag bit clear
// on pixels of the key's colour; true when the file could not be created or
// written whole (message printed).
[[nodiscard]] bool saveGp32(const char* path, PictureView& view, const ColorKey& key = ColorKey{});
