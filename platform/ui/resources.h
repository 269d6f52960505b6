#pragma once
// Bitmaps and raw data compiled into the program as Qt resources, looked up by name without regard
// to case (as resource names are). Raw data lives under ":/rcdata/", bitmaps under ":/bitmaps/";
// a file's name without its extension is the resource name ("LOGO.png" is the raw data LOGO, also
// found as "LOGO.png"), and a
// number names the resource of that id. A library or program adds its resources with a .qrc file
// listing them under those prefixes (see README.md).
#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

namespace ui {

// The bytes of the raw-data resource of that name; nothing when there is none.
std::optional<QByteArray> FindResourceData(const QString& name);
std::optional<QByteArray> FindResourceData(int id);
// The bitmap resource of that name decoded; a null image when there is none.
QImage FindResourceBitmap(const QString& name);

}  // namespace ui
