// Copies the rows of an uncompressed bitmap from its source into a picture
// buffer, bottom row first, packed indices spread to a byte each.
#pragma once

#include <cstdint>

#include "files/SourceFile.h"
#include "picture/StoredRows.h"

// `buffer` holds layout.rows x layout.pictureRowBytes() bytes. True when a
// read failed, or the file no longer holds every pixel byte (it shrank since
// its size was checked), after saying so.
[[nodiscard]] bool readStoredRows(SourceFile& source, const StoredRows& layout, const char* path,
                                  std::uint8_t* buffer);
