// Reads the source picture, whatever its format.
#pragma once

#include "picture/Picture.h"
#include "files/SourceFile.h"

// For an opened source; `path` names it in the messages. True when it is
// refused or cannot be read, after saying why. A reader that leaves the rows
// in the source takes the source over (it is then left empty).
[[nodiscard]] bool loadPicture(SourceFile& source, const char* path, Picture& picture);
