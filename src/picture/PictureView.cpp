// The picture's rows through its orientation.
#include "picture/PictureView.h"

PictureView::PictureView(const Picture& picture)
    : format_(picture.format()),
      width_(picture.width),
      height_(picture.height),
      stored_(picture.pixels.data(), picture.rowBytes(), static_cast<std::size_t>(picture.storedHeight())),
      rows_(stored_, static_cast<std::size_t>(picture.storedWidth()), static_cast<std::size_t>(picture.storedHeight()),
            static_cast<std::size_t>(picture.bytesPerPixel), picture.orientation)
{
}
