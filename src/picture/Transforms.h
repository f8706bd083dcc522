// The transform step between loading and writing.
#pragma once

#include "picture/Picture.h"

// With no list (no -f), one vertical flip, so that the top row comes first.
// Otherwise the letters in order: L/l rotateLeft, R/r rotateRight, X/x flipX,
// Y/y flipY; every other character is skipped, and an empty list does nothing.
// Only the picture's orientation changes, however long the list.
void applyTransformList(Picture& picture, const char* transformList);
