// Reads a Windows bitmap into the picture.
#pragma once

#include "picture/Picture.h"
#include "files/SourceFile.h"

// For a source whose first bytes are "BM". True when the bitmap is refused
// or cannot be read, after saying why; nothing but the loading line and the
// palette note is printed otherwise.
[[nodiscard]] bool readBitmapPicture(SourceFile& source, const char* path, Picture& picture);
