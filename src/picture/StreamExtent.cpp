// A stream is held in memory to be read like a file; without this rule
// `/dev/zero`, or a FIFO fed forever, would be read to the size limit (2 GiB)
// before its first bytes were even looked at.
#include "picture/StreamExtent.h"

#include <algorithm>

#include "files/SourceFile.h"
#include "picture/BitmapHeader.h"
#include "picture/PixelFormat.h"
#include "picture/SourceFormat.h"

static_assert(bitmapHeaderBytes <= streamHeadBytes, "the head of a stream holds a bitmap's header");
static_assert(sourceFormatBytes <= streamHeadBytes, "the head of a stream tells its format");

StreamPlan pictureStreamExtent(const std::uint8_t* head, std::size_t count)
{
    const StreamPlan headOnly{count, count};
    switch (sourceFormatOf(head, count)) {
    case SourceFormat::png:
        // Its reader takes each byte once, in order, and passes over the
        // chunks it has no use for: nothing needs holding.
        return {count, count, true};
    case SourceFormat::unknown:
        return headOnly;
    case SourceFormat::bitmap:
        break;
    }
    if (count < bitmapHeaderBytes)
        return headOnly;
    const BitmapHeader header = parseBitmapHeader(head);
    if (header.infoHeaderSize < 40)
        return headOnly;
    // Enough for the checks that count the file's bytes to say of the stream
    // what they would say of the same bytes in a file. A header that is
    // refused is read no further, but the stream is counted as far as the
    // information header reaches, which the first of those checks needs.
    const std::uint64_t infoEnd = bitmapFileHeaderBytes + std::uint64_t{header.infoHeaderSize};
    if (!bitmapHeaderIsTaken(header))
        return {count, infoEnd};
    if (header.runLength())
        return {UINT64_MAX, UINT64_MAX};  // only decoding finds where the stream ends
    std::uint64_t end = std::max(infoEnd, header.headersEnd());
    if (header.palettized())
        end = std::max(end, infoEnd + paletteEntryCount * sizeof(PaletteEntry));
    const StoredRows rows = storedRowsOf(header);
    if (!rows.empty())
        end = std::max(end, rows.offsetOfRow(rows.rows));
    return {end, end};
}
