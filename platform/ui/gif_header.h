#pragma once
// Qt's GIF reader decodes every frame onto an image of the logical screen's size, while the size
// it reports before decoding may be a frame's: a size check before decoding must see the screen.
#include <QByteArray>
#include <QSize>

namespace ui {

// The logical screen the header of GIF bytes declares; an invalid size for other bytes or for a
// screen of no width or height (the reader then takes the first frame's size).
inline QSize GifScreenSize(const QByteArray& bytes) {
    if (bytes.size() < 10 || !bytes.startsWith("GIF8")) return {};
    const auto word = [&bytes](int at) { return int(quint8(bytes[at])) | int(quint8(bytes[at + 1])) << 8; };
    const QSize screen(word(6), word(8));
    return screen.isEmpty() ? QSize() : screen;
}

}  // namespace ui
