// The C source array of 5-6-5 colour values, laid out sixteen values a line.
#pragma once

#include "picture/PictureView.h"

// Writes the array `name` of every pixel of the view, a comment before each
// row; true when the file could not be created or written whole (message
// printed).
[[nodiscard]] bool saveCSource(const char* path, const char* name, PictureView& view);
