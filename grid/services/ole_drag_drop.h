#pragma once
// The drag-and-drop unit of the grid: reading the formats of dragged data (TEnumFormats), the
// drop target base that decides acceptance and hands each format to a virtual (TZVGDropTarget),
// the data a drag offers (TSourceDataObject with its format list TSourceEnumFormatEtc), the drop
// source base (TZVGDropSource) and the two drag runs. Data is QMimeData under the clipboard's
// MIME types; every length in it comes from outside and is checked.
#include <QMimeData>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "grid/services/clipboard_formats.h"
#include "platform/rtl/streams.h"
#include "platform/ui/drag_drop.h"

namespace grid {

enum TDropFormat : std::uint8_t { dfText, dfFile, dfCol, dfRTF, dfURL, dfGridCells };
using TDropFormats = std::uint8_t;  // bit 1 << TDropFormat
inline constexpr TDropFormats DropFormatBit(TDropFormat f) {
    return static_cast<TDropFormats>(1u << f);
}

// Lets rich text be offered and accepted (off at start-up).
void SetRTFDropEnabled(bool value);
bool RTFDropEnabled();

// Reads the formats of one piece of dragged data.
class TEnumFormats {
public:
    explicit TEnumFormats(const QMimeData& data) : FData(data) {}
    bool HasFormat(std::uint32_t format) const;
    bool HasText() const;
    QString Text() const;
    bool HasRTF() const;
    // 8-bit rich text up to its first zero, widened from the ANSI code page.
    QString RTF() const;
    bool HasCol() const;
    // The dragged column, -1 when absent or shorter than its four bytes.
    int Col() const;
    bool HasFile() const;
    // Local file names of the file list.
    QStringList Files() const;
    bool HasURL() const;
    QString URL() const;
    bool HasGridCells() const;
    // The cell stream of the block (length, four zero bytes, the stream), nullptr when absent or
    // when the length is more than the bytes present.
    std::unique_ptr<rtl::TMemoryStream> Stream() const;

private:
    const QMimeData& FData;
};

// A drop target that accepts by format and hands each dropped format to a virtual.
class TZVGDropTarget : public ui::IDropTarget {
public:
    void DragEnter(const QMimeData& data, int keyState, ui::TPoint pt, int& effect) override;
    void DragOver(int keyState, ui::TPoint pt, int& effect) override;
    void DragLeave() override;
    void Drop(const QMimeData& data, int keyState, ui::TPoint pt, int& effect) override;

    bool AcceptText = true;
    bool AcceptFiles = true;
    bool AcceptCols = false;
    bool AcceptURLs = true;
    bool Ok() const { return FOk; }
    TDropFormats DropFormats() const { return FDropFormats; }

    // pt in screen coordinates; all empty here.
    virtual void DropText(ui::TPoint pt, const QString& s);
    virtual void DropStream(ui::TPoint pt, rtl::TMemoryStream& ms);
    virtual void DropCol(ui::TPoint pt, int col);
    virtual void DropRTF(ui::TPoint pt, const QString& s);
    virtual void DropFiles(ui::TPoint pt, const QStringList& files);
    virtual void DropURL(ui::TPoint pt, const QString& s);
    virtual void DragMouseMove(ui::TPoint pt, bool& allow, TDropFormats formats);
    virtual void DragMouseEnter();
    virtual void DragMouseLeave();

protected:
    // What a drop virtual did with the data, for the effect Drop answers: DROPEFFECT_NONE when it
    // wrote nothing, DROPEFFECT_COPY when the source must keep its data (part of it was not
    // taken, or taking it is no move), DROPEFFECT_MOVE when it took all. A virtual that reports
    // nothing leaves the effect chosen; Drop answers the lowest report of its virtuals, so a move
    // removes its source only when the drop took everything.
    void ReportDrop(int effect);
    // The effect Drop answers as the reports stand (the user's choice before any).
    int DropResult() const { return FDropResult; }

private:
    bool FOk = false;
    TDropFormats FDropFormats = 0;
    int FDropResult = 0;
};

// The format list a source offers: text, Unicode text, rich text, then the column and the cells
// when it has them.
class TSourceEnumFormatEtc {
public:
    TSourceEnumFormatEtc(bool hasCol, bool hasGridCells);
    // Fills up to n entries from the position; true when all n were fetched.
    bool Next(int n, std::vector<std::uint32_t>& out);
    bool Skip(int n);
    void Reset() { FIndex = 0; }
    std::unique_ptr<TSourceEnumFormatEtc> Clone() const;
    const std::vector<std::uint32_t>& Formats() const { return FFormats; }

private:
    std::vector<std::uint32_t> FFormats;
    int FIndex = 0;
};

// What a drag out of a grid carries.
class TSourceDataObject {
public:
    TSourceDataObject(const QString& text, const QString& rtf, int col, const rtl::TMemoryStream* stream)
        : FText(text), FRtf(rtf), FCol(col), FStream(stream) {}
    std::unique_ptr<TSourceEnumFormatEtc> EnumFormatEtc() const;
    bool QueryGetData(std::uint32_t format) const;
    // Every format QueryGetData answers, in the layouts of the formats.
    std::unique_ptr<QMimeData> ToMimeData() const;

private:
    QString FText, FRtf;
    int FCol;
    const rtl::TMemoryStream* FStream;
};

// A drop source: Escape cancels, a released left button drops; remembers whether the last
// feedback showed no effect.
class TZVGDropSource : public ui::IDropSource {
public:
    ui::TDragResult QueryContinueDrag(bool escapePressed, int keyState) override;
    ui::TDragResult GiveFeedback(int effect) override;
    bool NoAccept() const { return FNoAccept; }
    virtual void DragFinished() {}
    virtual void CurrentEffect(int effect) { (void)effect; }
    virtual void QueryDrag() {}

private:
    bool FNoAccept = false;
};

// Runs a drag of text (and rich text, and a cell block when stream is given); DRAGDROP_S_CANCEL
// when the last feedback showed no effect.
ui::TDragResult RunTextDragDrop(TZVGDropSource& source, const QString& text, const QString& rtf, int& effect,
                                int okEffects, const rtl::TMemoryStream* stream);
ui::TDragResult RunColumnDragDrop(TZVGDropSource& source, int column, int okEffects, int& effect);

}  // namespace grid
