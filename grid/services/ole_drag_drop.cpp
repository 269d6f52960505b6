// The drag-and-drop unit: format reading, the drop target base, the data a drag offers, the drop
// source base and the drag runs.
#include "grid/services/ole_drag_drop.h"

#include <QUrl>

#include "platform/os/codepages.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/messages.h"

namespace grid {

namespace {

// One switch for the whole process: drop targets consult it before taking rich text, and drag
// sources before offering it.
bool gRTFDrop = false;

QString Mime(std::uint32_t format) {
    return ui::FormatMimeType(format);
}

// The effect a drag shows: Ctrl copies, else a move when the source allows it; none when the source
// allows neither.
int EffectChoice(int keyState, int allowed) {
    // The flags allowed by the source are masked, so the result can be none. With copy and move
    // allowed, Ctrl gives copy and no key gives move; with move alone allowed, Ctrl gives none.
    if ((keyState & ui::MK_CONTROL) || !(allowed & ui::DROPEFFECT_MOVE)) return allowed & ui::DROPEFFECT_COPY;
    return ui::DROPEFFECT_MOVE;
}

// Effects ordered by what they leave the source: none keeps it, a copy keeps it, a move takes it.
int EffectRank(int effect) {
    // Move is tested first, so a value with both flags ranks as a move.
    if (effect & ui::DROPEFFECT_MOVE) return 2;
    return (effect & ui::DROPEFFECT_COPY) ? 1 : 0;
}

}  // namespace

void SetRTFDropEnabled(bool value) {
    gRTFDrop = value;
}
bool RTFDropEnabled() {
    return gRTFDrop;
}

// ---- TEnumFormats ------------------------------------------------------------------------------

bool TEnumFormats::HasFormat(std::uint32_t format) const {
    const QString type = Mime(format);
    // A format without a MIME type counts as absent.
    return !type.isEmpty() && FData.hasFormat(type);
}

// Plain text itself: Qt also answers a file or URL list as text, which is no text dropped.
bool TEnumFormats::HasText() const {
    return FData.hasFormat(QStringLiteral("text/plain"));
}

QString TEnumFormats::Text() const {
    return HasText() ? FData.text() : QString();
}

bool TEnumFormats::HasRTF() const {
    return HasFormat(CF_RTF());
}

QString TEnumFormats::RTF() const {
    // When the format is absent the bytes are empty, so callers test HasRTF first to tell that
    // from an empty text.
    return RichTextFromBytes(FData.data(Mime(CF_RTF())));
}

bool TEnumFormats::HasCol() const {
    return HasFormat(CF_GRIDCOLUMN());
}

// The column travels as four bytes, lowest first, as ToMimeData writes it: 05 01 00 00 is 5 + 256
// = 261. Fewer than four bytes give -1.
int TEnumFormats::Col() const {
    const QByteArray b = FData.data(Mime(CF_GRIDCOLUMN()));
    if (b.size() < 4) return -1;
    std::uint32_t v = 0;
    // The step through an unsigned byte matters: a signed char of FF would be extended and set all
    // the higher bits.
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[i])) << (8 * i);
    return static_cast<int>(v);
}

bool TEnumFormats::HasFile() const {
    return !Files().isEmpty();
}

QStringList TEnumFormats::Files() const {
    QStringList out;
    // Web addresses in a mixed list are left out here and are found by URL instead.
    if (!FData.hasUrls()) return out;
    for (const QUrl& u : FData.urls())
        if (u.isLocalFile()) out << u.toLocalFile();
    return out;
}

// A list made up of local files only does not count, so dropping files is not also reported as
// dropping a URL.
bool TEnumFormats::HasURL() const {
    if (HasFormat(CF_URL())) return true;
    if (!FData.hasUrls()) return false;
    for (const QUrl& u : FData.urls())
        if (!u.isLocalFile()) return true;
    return false;
}

// Plain text wins over the URL format, and the list of URLs comes last, where the first one that
// is not a local file is taken.
QString TEnumFormats::URL() const {
    if (HasText()) return Text();
    if (HasFormat(CF_URL())) return QString::fromUtf8(FData.data(Mime(CF_URL())));
    for (const QUrl& u : FData.urls())
        if (!u.isLocalFile()) return u.toString();
    return {};
}

bool TEnumFormats::HasGridCells() const {
    return HasFormat(CF_CELLBLOCK());
}

// The block has an 8-byte header: the length in four bytes, lowest first, and four more that are
// not read. With 28 bytes received, a length of 20 is accepted and 21 gives null. Bytes beyond the
// length are ignored.
std::unique_ptr<rtl::TMemoryStream> TEnumFormats::Stream() const {
    const QByteArray b = FData.data(Mime(CF_CELLBLOCK()));
    if (b.size() < 8) return nullptr;
    std::uint32_t len = 0;
    for (int i = 0; i < 4; ++i) len |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[i])) << (8 * i);
    // The length is the sender's word: never more than what arrived.
    if (len > static_cast<std::uint64_t>(b.size() - 8)) return nullptr;
    const auto* p = reinterpret_cast<const std::uint8_t*>(b.constData()) + 8;
    // The bytes are copied, so the stream does not depend on the local array.
    return std::make_unique<rtl::TMemoryStream>(std::vector<std::uint8_t>(p, p + len));
}

// ---- TZVGDropTarget ----------------------------------------------------------------------------

void TZVGDropTarget::DragEnter(const QMimeData& data, int keyState, ui::TPoint pt, int& effect) {
    (void)pt;
    const TEnumFormats f(data);
    const bool text = f.HasText(), file = f.HasFile(), rtf = f.HasRTF(), col = f.HasCol(), url = f.HasURL(),
               cells = f.HasGridCells();
    // FOk is decided once on entry, and DragOver and Drop rely on it. Rich text needs both the
    // switch and AcceptText; a cell block is taken whatever the Accept settings say.
    FOk = (text && AcceptText) || (file && AcceptFiles) || (rtf && gRTFDrop && AcceptText) ||
          (col && AcceptCols) || (url && AcceptURLs) || cells;
    // Records what is offered, accepted or not, so that DragMouseMove can judge for itself.
    FDropFormats = 0;
    if (text) FDropFormats |= DropFormatBit(dfText);
    if (file) FDropFormats |= DropFormatBit(dfFile);
    if (rtf) FDropFormats |= DropFormatBit(dfRTF);
    if (col) FDropFormats |= DropFormatBit(dfCol);
    if (url) FDropFormats |= DropFormatBit(dfURL);
    if (cells) FDropFormats |= DropFormatBit(dfGridCells);
    // The effect comes in as what the source allows and goes out as the one chosen.
    effect = FOk ? EffectChoice(keyState, effect) : ui::DROPEFFECT_NONE;
    DragMouseEnter();
}

void TZVGDropTarget::DragOver(int keyState, ui::TPoint pt, int& effect) {
    effect = FOk ? EffectChoice(keyState, effect) : ui::DROPEFFECT_NONE;
    // The handler can only refuse: setting allow to true does not bring back an effect that was
    // already none.
    bool allow = effect != ui::DROPEFFECT_NONE;
    DragMouseMove(pt, allow, FDropFormats);
    if (!allow) effect = ui::DROPEFFECT_NONE;
}

void TZVGDropTarget::DragLeave() {
    DragMouseLeave();
}

void TZVGDropTarget::Drop(const QMimeData& data, int keyState, ui::TPoint pt, int& effect) {
    if (!FOk) {
        effect = ui::DROPEFFECT_NONE;
        return;
    }
    const TEnumFormats f(data);
    const int choice = EffectChoice(keyState, effect);
    // Set before any handler runs, because ReportDrop lowers this value and would otherwise
    // compare with the result of an earlier drop.
    FDropResult = choice;
    // A column excludes everything else. Of cells, rich text and text only the first present is
    // delivered, in that order, since they are forms of the same content; files and a URL are
    // delivered in addition.
    if (f.HasCol()) {
        DropCol(pt, f.Col());
    } else {
        if (f.HasGridCells()) {
            if (auto ms = f.Stream())
                DropStream(pt, *ms);
            else
                ReportDrop(ui::DROPEFFECT_NONE);  // a block that does not read: nothing taken
        } else if (f.HasRTF() && gRTFDrop) {
            DropRTF(pt, f.RTF());
        } else if (f.HasText()) {
            DropText(pt, f.Text());
        }
        if (f.HasFile()) DropFiles(pt, f.Files());
        if (f.HasURL()) DropURL(pt, f.URL());
    }
    // Tells the source what was really taken, which may be less than the choice.
    effect = FDropResult;
}

void TZVGDropTarget::ReportDrop(int effect) {
    // The result can go down but never up: after a move, reporting a copy makes it a copy, and a
    // later report of a move changes nothing.
    if (EffectRank(effect) < EffectRank(FDropResult))
        FDropResult = EffectRank(effect) == 0 ? ui::DROPEFFECT_NONE : ui::DROPEFFECT_COPY;
}

// These defaults do nothing. A handler that takes less than was offered has to say so through
// ReportDrop, or the chosen effect stands.
void TZVGDropTarget::DropText(ui::TPoint, const QString&) {}
void TZVGDropTarget::DropStream(ui::TPoint, rtl::TMemoryStream&) {}
void TZVGDropTarget::DropCol(ui::TPoint, int) {}
void TZVGDropTarget::DropRTF(ui::TPoint, const QString&) {}
void TZVGDropTarget::DropFiles(ui::TPoint, const QStringList&) {}
void TZVGDropTarget::DropURL(ui::TPoint, const QString&) {}
void TZVGDropTarget::DragMouseMove(ui::TPoint, bool&, TDropFormats) {}
void TZVGDropTarget::DragMouseEnter() {}
void TZVGDropTarget::DragMouseLeave() {}

// ---- the source ----------------------------------------------------------------------------------

TSourceEnumFormatEtc::TSourceEnumFormatEtc(bool hasCol, bool hasGridCells)
    : FFormats{ui::CF_TEXT, ui::CF_UNICODETEXT, CF_RTF()} {
    if (hasCol) FFormats.push_back(CF_GRIDCOLUMN());
    if (hasGridCells) FFormats.push_back(CF_CELLBLOCK());
}

// Returns true only for a full batch. With one format left and n equal to 2, that format is still
// delivered in out, but the result is false.
bool TSourceEnumFormatEtc::Next(int n, std::vector<std::uint32_t>& out) {
    out.clear();
    while (static_cast<int>(out.size()) < n && FIndex < static_cast<int>(FFormats.size()))
        out.push_back(FFormats[FIndex++]);
    return static_cast<int>(out.size()) == n;
}

bool TSourceEnumFormatEtc::Skip(int n) {
    // A negative count, or one that goes past the end, moves to the end and returns false.
    if (n >= 0 && FIndex + n <= static_cast<int>(FFormats.size())) {
        FIndex += n;
        return true;
    }
    FIndex = static_cast<int>(FFormats.size());
    return false;
}

std::unique_ptr<TSourceEnumFormatEtc> TSourceEnumFormatEtc::Clone() const {
    // The copy includes the position, so the clone continues where this one stands.
    return std::make_unique<TSourceEnumFormatEtc>(*this);
}

std::unique_ptr<TSourceEnumFormatEtc> TSourceDataObject::EnumFormatEtc() const {
    return std::make_unique<TSourceEnumFormatEtc>(FCol != -1, FStream != nullptr);
}

bool TSourceDataObject::QueryGetData(std::uint32_t format) const {
    // Rich text depends on the plain text as well: with an empty FText it is not offered, even if
    // the switch is on.
    if (!FText.isEmpty() &&
        (format == ui::CF_TEXT || format == ui::CF_UNICODETEXT || (format == CF_RTF() && gRTFDrop)))
        return true;
    if (FStream && format == CF_CELLBLOCK()) return true;
    return FCol != -1 && format == CF_GRIDCOLUMN();
}

std::unique_ptr<QMimeData> TSourceDataObject::ToMimeData() const {
    auto data = std::make_unique<QMimeData>();
    if (QueryGetData(ui::CF_UNICODETEXT)) data->setText(FText);
    if (QueryGetData(CF_RTF())) data->setData(Mime(CF_RTF()), RichTextBytes(FRtf));
    if (QueryGetData(CF_GRIDCOLUMN())) {
        QByteArray b;
        // Lowest byte first, as TEnumFormats::Col reads it back.
        for (int i = 0; i < 4; ++i) b.append(static_cast<char>(static_cast<std::uint32_t>(FCol) >> (8 * i)));
        data->setData(Mime(CF_GRIDCOLUMN()), b);
    }
    if (FStream && QueryGetData(CF_CELLBLOCK())) {
        const auto len = static_cast<std::uint32_t>(FStream->Bytes().size());
        QByteArray b;
        for (int i = 0; i < 4; ++i) b.append(static_cast<char>(len >> (8 * i)));
        // Fills the header up to the 8 bytes that TEnumFormats::Stream skips before the cells.
        b.append(QByteArray(4, '\0'));
        b.append(reinterpret_cast<const char*>(FStream->Memory()), static_cast<qsizetype>(len));
        data->setData(Mime(CF_CELLBLOCK()), b);
    }
    return data;
}

ui::TDragResult TZVGDropSource::QueryContinueDrag(bool escapePressed, int keyState) {
    ui::TDragResult r = ui::DRAGDROP_S_OK;
    // Escape is tested before the button, so pressing it cancels even if the button is released at
    // the same moment. DragFinished runs only when the drag ends, QueryDrag on each call.
    if (escapePressed) {
        DragFinished();
        r = ui::DRAGDROP_S_CANCEL;
    } else if (!(keyState & ui::MK_LBUTTON)) {
        DragFinished();
        r = ui::DRAGDROP_S_DROP;
    }
    QueryDrag();
    return r;
}

ui::TDragResult TZVGDropSource::GiveFeedback(int effect) {
    // Keeps the latest answer of the target under the pointer; the functions that run a drag read
    // it once the drag is over.
    FNoAccept = effect == ui::DROPEFFECT_NONE;
    CurrentEffect(effect);
    return ui::DRAGDROP_S_USEDEFAULTCURSORS;
}

// Offers text, rich text and, if stream is not null, a cell block; the column is -1, meaning none.
ui::TDragResult RunTextDragDrop(TZVGDropSource& source, const QString& text, const QString& rtf, int& effect,
                                int okEffects, const rtl::TMemoryStream* stream) {
    const TSourceDataObject data(text, rtf, -1, stream);
    const ui::TDragResult r = ui::DoDragDrop(data.ToMimeData(), source, okEffects, effect);
    // If the last feedback was that nothing accepts the data, the result is a cancel whatever the
    // drag returned, so the caller does not take it for a completed drop.
    return source.NoAccept() ? ui::DRAGDROP_S_CANCEL : r;
}

ui::TDragResult RunColumnDragDrop(TZVGDropSource& source, int column, int okEffects, int& effect) {
    // Empty texts and no stream leave the column as the only format offered.
    const TSourceDataObject data(QString(), QString(), column, nullptr);
    const ui::TDragResult r = ui::DoDragDrop(data.ToMimeData(), source, okEffects, effect);
    return source.NoAccept() ? ui::DRAGDROP_S_CANCEL : r;
}

}  // namespace grid
