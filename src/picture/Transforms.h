// The transform step between loading and writing.
#pragma once

#include "picture/Picture.h"

// With no list (no -f), one vertical flip, so that the top row comes first.
// Otherwise the letters in order: L/l rotateLeft, R/r rotateRight, X/x flipX,
// Y/y flipY; every other character is skipped, and an empty list does nothing.
// True when a rotation failed (its message printed); the letters after it are
// not applied, and the picture stays as the letters before it left it.
bool applyTransformList(Picture& picture, const char* transformList);
