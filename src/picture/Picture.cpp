// The members of the picture record: loading, the rows left in the source,
// and the flips and turns, which only change the orientation.
#include "picture/Picture.h"

#include <utility>

#include "files/SourceFile.h"
#include "messages/Messages.h"
#include "picture/PictureLimits.h"
#include "picture/PictureLoader.h"
#include "picture/StreamExtent.h"

bool Picture::openSource(SourceFile& source, const char* path, StreamExtent extent)
{
    switch (source.open(path, largestHeldSource, extent)) {
    case SourceFile::OpenResult::cannotOpen:
        messages::sourceCannotOpen(path);
        return true;
    case SourceFile::OpenResult::cannotRead:
        messages::sourceUnreadable(path, source.lastError());
        return true;
    case SourceFile::OpenResult::opened:
    case SourceFile::OpenResult::streamTooLong:  // refused by the reader, which tells what the header claimed
        break;
    }
    return false;
}

bool Picture::loadBitmap(const char* path)
{
    SourceFile source;
    // A failed open stops here. `source` ends with this call, so a reader that leaves rows in it
    // must take it over.
    return openSource(source, path, pictureStreamExtent) || loadOpened(source, path);
}

bool Picture::loadOpened(SourceFile& source, const char* path)
{
    // Only the pointer is kept: the string must outlive later messages, such as the one in
    // readRows().
    sourceName = path;
    // Rows left by an earlier load must not make rowsInFile() answer for this one.
    rowsInSource.reset();
    return loadPicture(source, path, *this);
}

bool Picture::holdAllRows()
{
    // holdInPlace() gives false once the rows can be used where they lie; true falls back to
    // reading them in.
    if (!rowsInFile() || !rowsInSource->holdInPlace())
        return false;
    return readRows();
}

bool Picture::readRows()
{
    if (!rowsInFile())
        return false;
    if (pixels.allocate(rowBytes() * static_cast<std::size_t>(storedHeight()))) {
        messages::tooLarge(sourceName, storedWidth(), storedHeight());
        return true;
    }
    if (rowsInSource->readAll(pixels.data()))
        return true;
    // Dropped only after a complete read, since from here on rowsInFile() is false and views take
    // `pixels`.
    rowsInSource.reset();
    return false;
}

void Picture::flipX()
{
    orientation = orientation.flippedX();
}

void Picture::flipY()
{
    orientation = orientation.flippedY();
}

void Picture::rotateLeft()
{
    orientation = orientation.turnedLeft();
    // Must go with the orientation change: 640 x 480 stored becomes 480 x 640, and storedWidth()
    // still finds 640 in `height`.
    std::swap(width, height);
}

void Picture::rotateRight()
{
    orientation = orientation.turnedRight();
    std::swap(width, height);
}
