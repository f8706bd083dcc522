// The raw GP32 picture: one little-endian colour word per pixel, no header.
#pragma once

#include "picture/PictureView.h"

// Writes every pixel of the view, rows in output order; true when the file
// could not be created or written whole (message printed).
[[nodiscard]] bool saveGp32(const char* path, PictureView& view);
