#include "platform/ui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace ui {

namespace {
QClipboard* System() {
    return QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr;
}
}  // namespace

bool TClipboard::HasText() const {
    QClipboard* c = System();
    const QMimeData* data = c ? c->mimeData() : nullptr;
    return data && data->hasText() && !data->text().isEmpty();
}

QString TClipboard::AsText() const {
    QClipboard* c = System();
    return c ? c->text() : QString();
}

void TClipboard::SetAsText(const QString& text) {
    if (QClipboard* c = System()) c->setText(text);
}

void TClipboard::Clear() {
    if (QClipboard* c = System()) c->clear();
}

void TClipboard::SetAsTextAndRtf(const QString& text, const QByteArray& rtf) {
    QClipboard* c = System();
    if (!c) return;
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QString::fromLatin1(RtfMimeType), rtf);
    c->setMimeData(data);  // the clipboard owns it
}

QByteArray TClipboard::AsRtf() const {
    QClipboard* c = System();
    const QMimeData* data = c ? c->mimeData() : nullptr;
    return data ? data->data(QString::fromLatin1(RtfMimeType)) : QByteArray();
}

TClipboard& Clipboard() {
    static TClipboard clipboard;
    return clipboard;
}

}  // namespace ui
