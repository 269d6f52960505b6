#include "platform/ui/resources.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "platform/ui/graphic.h"

namespace ui {

namespace {

// The path of the resource in that folder whose base name, or whole file name, equals name
// without regard to case.
// The folder is listed at each look-up: resources of a library register when it is loaded, and the
// lists are a few dozen names.
QString FindIn(const QString& folder, const QString& name) {
    if (name.isEmpty()) return {};
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const QString base = info.fileName().section(u'.', 0, 0);
        if (base.compare(name, Qt::CaseInsensitive) == 0 ||
            info.fileName().compare(name, Qt::CaseInsensitive) == 0)
            return info.filePath();
    }
    return {};
}

}  // namespace

std::optional<QByteArray> FindResourceData(const QString& name) {
    const QString path = FindIn(QStringLiteral(":/rcdata"), name);
    if (path.isEmpty()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

std::optional<QByteArray> FindResourceData(int id) {
    return FindResourceData(QString::number(id));
}

QImage FindResourceBitmap(const QString& name) {
    const QString path = FindIn(QStringLiteral(":/bitmaps"), name);
    if (path.isEmpty()) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return ReadImage(file.readAll());
}

}  // namespace ui
