#pragma once
// Helpers of the picture tests: images as the bytes of a file format, memory streams over bytes
// and back, and file names in the test's temporary folder.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QString>
#include <cstdlib>
#include <vector>

#include "platform/rtl/streams.h"

namespace imagebytes {

// The image saved in the format ("PNG", "BMP", "ICO", ...); a failure to save fails the test.
inline QByteArray Encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

inline rtl::TMemoryStream StreamOf(const QByteArray& bytes) {
    return rtl::TMemoryStream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

inline QByteArray BytesOf(const rtl::TMemoryStream& s) {
    return QByteArray(reinterpret_cast<const char*>(s.Memory()), static_cast<qsizetype>(s.Bytes().size()));
}

// A path in $TMPDIR (else /tmp).
inline QString TempFile(const QString& name) {
    const char* dir = std::getenv("TMPDIR");
    return QDir(QString::fromLocal8Bit(dir && *dir ? dir : "/tmp")).filePath(name);
}

}  // namespace imagebytes
