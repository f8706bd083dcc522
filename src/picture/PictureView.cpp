// The picture's rows through its orientation.
#include "picture/PictureView.h"

RowSource& PictureView::sourceOf(const Picture& picture, std::optional<RowsInMemory>& memory)
{
    // `memory` stays empty here; it is filled only for rows held in `pixels`.
    if (picture.rowsInFile())
        return *picture.rowsInSource;
    return memory.emplace(picture.pixels.data(), static_cast<std::ptrdiff_t>(picture.rowBytes()),
                          static_cast<std::size_t>(picture.storedHeight()));
}

PictureView::PictureView(const Picture& picture) : PictureView(picture, picture.orientation) {}

// rows_ refers to the source that sourceOf() may build inside memory_, so memory_ must stay
// declared before rows_. The sides come from the stored ones, as picture.width follows the
// picture's own orientation.
PictureView::PictureView(const Picture& picture, const Orientation& orientation)
    : format_(picture.format()),
      width_(orientation.transposed ? picture.storedHeight() : picture.storedWidth()),
      height_(orientation.transposed ? picture.storedWidth() : picture.storedHeight()),
      rows_(sourceOf(picture, memory_), static_cast<std::size_t>(picture.storedWidth()),
            static_cast<std::size_t>(picture.storedHeight()), static_cast<std::size_t>(picture.bytesPerPixel),
            orientation)
{
}
