// The HTML hint window and the grid's rich edit.
#include "grid/core/html_hint.h"

#include "grid/core/string_grid.h"
#include "grid/support/cell_text.h"
#include "grid/support/html_render.h"
#include "grid/support/picture_container.h"
#include "grid/support/wide_text.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/ui/screen.h"

namespace grid {

namespace {
// Hint texts are measured at most this wide (the window system's hint width).
constexpr int kHintMeasureWidth = 1008;
// Holds the one name shared by all hint windows and grids. The static is made on the first call,
// and the reference lets SetHintGridFontName assign through it.
QString& LastGridFontName() {
    static QString name;
    return name;
}
}  // namespace

QString HintGridFontName() {
    return LastGridFontName();
}
void SetHintGridFontName(const QString& name) {
    LastGridFontName() = name;
}

THTMLHintWindow::THTMLHintWindow(ui::TComponent* owner) : ui::THintWindow(owner) {}

// Works on a canvas of its own, so a hint can be measured before the window is shown. For wide
// text it also stores the decoded caption in FWideCaption, which PaintWindow later draws; for HTML
// it leaves that field alone, and ActivateHint clears it.
bool THTMLHintWindow::Measure(const QString& hint, int maxWidth, int& width, int& height) {
    ui::TMeasuringCanvas canvas;
    canvas.Font.Assign(Font());
    if (CellTextKind(hint, true) == ctkWideText) {
        // Must be the same choice of face as in PaintWindow, or the measured width would not fit
        // the drawn text. An empty name keeps the window's own font.
        if (!HintGridFontName().isEmpty()) canvas.Font.SetName(HintGridFontName());
        FWideCaption = DecodeWideCellText(hint);
        ui::TRect r{0, 0, maxWidth, 0};
        // With DT_CALCRECT the text is not drawn; r is set to the size it needs.
        canvas.DrawText(FWideCaption, r, ui::DT_CALCRECT | ui::DT_SINGLELINE | ui::DT_NOPREFIX);
        width = r.Right - r.Left;
        height = r.Bottom - r.Top;
        return true;
    }
    THTMLRenderParams p;
    // The height is left practically open, so only maxWidth limits the layout. RenderHTMLText
    // hands the size back in XSize and YSize.
    p.Rect = {0, 0, maxWidth, 0x7FFF};
    p.CheckHeight = true;
    p.Images = FImages;
    p.PictureContainer = FPictureContainer;
    RenderHTMLText(canvas, hint, p);
    width = p.XSize;
    height = p.YSize;
    return false;
}

ui::TRect THTMLHintWindow::CalcHintRect(int maxWidth, const QString& hint, void*) {
    int w = 0, h = 0;
    Measure(hint, maxWidth, w, h);
    return {0, 0, w, h};
}

// The pointer is cast back to ui::TComponent, so it must have been turned into void* from exactly
// that type. With null or another component the pictures taken from an earlier grid stay in use.
void THTMLHintWindow::ActivateHintData(ui::TRect rect, const QString& hint, void* data) {
    // The hint data is the grid only when a grid shows the hint (it passes itself).
    if (data) {
        // The grid's images serve "IDX:" pictures in its hints, its container named ones.
        if (auto* g = dynamic_cast<ZOzeVuzuroVize*>(static_cast<ui::TComponent*>(data))) {
            FImages = g->GetCellImageList();
            SetPictureContainer(g->PictureContainer());
        }
    }
    ActivateHint(rect, hint);
}

void THTMLHintWindow::SetPictureContainer(TPictureContainer* value) {
    // Setting the same container again returns early, so the free notification is not asked for
    // twice. On a change the old container is released from its notification before the new one is
    // stored.
    if (value == FPictureContainer) return;
    if (FPictureContainer) FPictureContainer->RemoveFreeNotification(this);
    FPictureContainer = value;
    if (value) value->FreeNotification(this);
}

void THTMLHintWindow::Notification(ui::TComponent* component, ui::TOperation operation) {
    ui::THintWindow::Notification(component, operation);
    // Without this the field would point to a destroyed container, and the next HTML hint would
    // draw with it.
    if (operation == ui::opRemove && component == FPictureContainer) FPictureContainer = nullptr;
}

void THTMLHintWindow::ActivateHint(ui::TRect rect, const QString& hint) {
    // PaintWindow reads HTML hints back from the caption, so the caption has to be set before the
    // window is painted.
    SetCaption(hint);
    int w = 0, h = 0;
    const bool wide = Measure(hint, kHintMeasureWidth, w, h);
    // PaintWindow takes a filled FWideCaption as the sign for wide text; a caption left from an
    // earlier hint would be drawn in place of this HTML.
    if (!wide) FWideCaption.clear();
    FTextWidth = w;
    FTextHeight = h;
    ui::TRect r{rect.Left, rect.Top, rect.Left + w + (wide ? 8 : 16), rect.Top + h + 4};
    const ui::TRect m = ui::Screen::MonitorFromPoint({r.Left, r.Top}).BoundsRect;
    // With a monitor edge at 1920 and r.Right at 2000 the shift is 1920 - 2 - 2000 = -82, which
    // puts the right edge at 1918.
    if (r.Right > m.Right) r = r.Offset(m.Right - 2 - r.Right, 0);
    if (r.Bottom > m.Bottom) r = r.Offset(0, m.Bottom - 2 - r.Bottom);
    SetBounds(r.Left, r.Top, r.Width(), r.Height());
    Show();
    Invalidate();
}

void THTMLHintWindow::PaintWindow(ui::TCanvas& canvas) {
    const ui::TRect c = ClientRect();
    canvas.Brush.SetColor(Color());
    canvas.FillRect(c);
    canvas.Pen.SetColor(ui::cl3DLight);
    canvas.MoveTo(c.Left, c.Bottom - 2);
    canvas.LineTo(c.Left, c.Top);
    canvas.LineTo(c.Right - 1, c.Top);
    canvas.Pen.SetColor(ui::cl3DDkShadow);
    canvas.MoveTo(c.Left, c.Bottom - 1);
    canvas.LineTo(c.Right - 1, c.Bottom - 1);
    canvas.LineTo(c.Right - 1, c.Top);
    // Centres the measured text. In a window made by ActivateHint, 4 higher than the text, this
    // leaves 2 above it; a text 13 high in a window of 17 starts at 2.
    const int top = c.Top + (c.Height() - FTextHeight) / 2;
    ui::TRect tr{c.Left + 4, top, c.Right - 4, top + FTextHeight + 8};
    canvas.Font.Assign(Font());
    // The text must not fill its own background; the solid style is put back at the end.
    canvas.Brush.SetStyle(ui::bsClear);
    if (!FWideCaption.isEmpty()) {
        if (!HintGridFontName().isEmpty()) canvas.Font.SetName(HintGridFontName());
        canvas.DrawText(FWideCaption, tr, ui::DT_SINGLELINE | ui::DT_NOPREFIX);
    } else {
        THTMLRenderParams p;
        p.Rect = tr;
        p.Images = FImages;
        p.PictureContainer = FPictureContainer;
        p.URLColor = 0xFF0000;
        p.ShadowColor = ui::clNone;
        RenderHTMLText(canvas, Caption(), p);
    }
    canvas.Brush.SetStyle(ui::bsSolid);
}

// ---- the rich edit --------------------------------------------------------------------------------

QByteArray RichCellBytes(const QString& text) {
    QByteArray bytes;
    if (text.startsWith(QStringLiteral("{\\rtf"))) {
        // A group of its own keeps the fallback count at one whatever \uc the text set; a
        // surrogate pair stays in one group so it arrives whole.
        bytes.reserve(text.size() + 16);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c < 0x80) {
                bytes += static_cast<char>(c);
                continue;
            }
            auto word = [&bytes](char16_t u) {
                bytes += "\\u" + QByteArray::number(static_cast<std::int16_t>(u)) + '?';
            };
            bytes += "{\\uc1";
            word(c);
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                word(text[++i].unicode());
            bytes += '}';
        }
    } else {
        // The three bytes are the UTF-8 byte order mark, which tells the reader of the stream how
        // the text is encoded.
        bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    }
    return bytes;
}

void LoadRichCellText(ui::TCustomRichEdit& edit, const QString& text) {
    // An empty cell clears the edit, so the text of the cell loaded before does not stay.
    if (text.isEmpty()) {
        edit.Lines().Clear();
        return;
    }
    const QByteArray bytes = RichCellBytes(text);
    rtl::TMemoryStream stream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    stream.SetPosition(0);
    edit.Lines().LoadFromStream(&stream);
}

TZvRichEdit::TZvRichEdit(ui::TComponent* owner) : ui::TCustomRichEdit(owner) {
    FGrid = dynamic_cast<ZOzeVuzuroVize*>(owner);
    // A null owner ends here too, since the cast then gives null. The other methods can therefore
    // use FGrid without a test.
    if (!FGrid) throw rtl::Exception("Invalid class typecast");
}

void TZvRichEdit::SetSelOffset(int twips) {
    ui::TCharFormat f;
    // The mask limits the change to the offset; font, size and colour of the selection stay. 40
    // twips are 2 points.
    f.Mask = ui::CFM_OFFSET;
    f.Offset = twips;
    Perform(ui::EM_SETCHARFORMAT, ui::SCF_SELECTION, reinterpret_cast<ui::LPARAM>(&f));
}

int TZvRichEdit::SelOffset() {
    ui::TCharFormat f;
    Perform(ui::EM_GETCHARFORMAT, ui::SCF_SELECTION, reinterpret_cast<ui::LPARAM>(&f));
    return f.Offset;
}

void TZvRichEdit::WndProc(ui::TMessage& m) {
    ui::TCustomRichEdit::WndProc(m);
    // Runs after the inherited handler so that its answer is kept and only extended. Asking for
    // Tab brings the key to KeyDown instead of moving the focus to the next control.
    if (m.Msg == ui::WM_GETDLGCODE) m.Result |= ui::DLGC_WANTTAB;
}

void TZvRichEdit::WMKillFocus(ui::TMessage& m) {
    // While the grid blocks focus handling, the inherited handler is skipped as well.
    if (FGrid->FBlockFocus) return;
    if (ui::FindControl(m.WParam) == FGrid) FGrid->HideInplaceEdit();
    ui::TCustomRichEdit::WMKillFocus(m);
}

void TZvRichEdit::RequestSize(const ui::TRect& rect) {
    if (!(ComponentState() & ui::csDesigning)) {
        // The hidden edit only records the size its text asks for, read through ReqWidth and
        // ReqHeight. During construction the grid's field is not yet assigned, so neither branch
        // applies.
        if (this == FGrid->FRichEdit) {
            FReqWidth = rect.Width();
            FReqHeight = rect.Height();
        }
        if (this == FGrid->FInplaceRichEdit && FGrid->SizeWhileTyping().Height && !FLocked) {
            const int h = rect.Height();
            const int row = FGrid->Row();
            const ui::TRect cell = FGrid->CellRect(FGrid->Col(), row);
            // For h = 20, a row lower than 25 grows to 30 and the editor to 29, provided cell.Top
            // + 25 is less than the grid's height. The row then grows again only once h exceeds
            // 25, which keeps the resizing from repeating for the same text.
            if (FGrid->RowHeights(row) < h + 5 && cell.Top + h + 5 < FGrid->Height()) {
                SetHeight(h + 9);
                FGrid->SetRowHeights(row, h + 10);
                if (FGrid->OnEndRowSize) FGrid->OnEndRowSize(FGrid, row);
            }
        }
    }
    ui::TCustomRichEdit::RequestSize(rect);
}

void TZvRichEdit::KeyDown(std::uint16_t& key, ui::TShiftState shift) {
    ui::TCustomRichEdit::KeyDown(key, shift);
    if (key == ui::VK_TAB && (FGrid->Options() & ui::goTabs)) {
        // The grid handles Tab itself: it gets the focus and the key, moves on, and the editor is
        // opened again afterwards. The key is zeroed so that it is not used twice.
        FGrid->SetFocus();
        FGrid->Perform(ui::WM_KEYDOWN, key, 0);
        FGrid->ShowInplaceEdit();
        key = 0;
        return;
    }
    // Up and down leave the editor only when cells hold a single line; with word wrap or multiline
    // cells they move the caret in the text.
    if ((key == ui::VK_UP || key == ui::VK_DOWN) && !FGrid->WordWrap() && !FGrid->Multilinecells) {
        FGrid->SetFocus();
        FGrid->Perform(ui::WM_KEYDOWN, key, 0);
        key = 0;
    }
}

}  // namespace grid

namespace grid {

// Made on first use with the grid as owner, which the constructor of TZvRichEdit requires, and as
// parent. It stays invisible until someone shows it.
TZvRichEdit* ZOzeVuzuroVize::GetRichEdit() {
    if (!FRichEdit) {
        FRichEdit = new TZvRichEdit(this);
        FRichEdit->SetParent(this);
        FRichEdit->SetVisible(false);
        FRichEdit->OnSelectionChange = [this](ui::TControl*) { RichEditSelChange(); };
    }
    return FRichEdit;
}

void ZOzeVuzuroVize::RichEditSelChange() {
    if (OnRichEditSelectionChange) OnRichEditSelectionChange(this);
}

// Made on first use like GetRichEdit, but as a separate control: RequestSize tells the two apart
// by comparing pointers and lets only this one resize the row.
TZvRichEdit* ZOzeVuzuroVize::GetInplaceRichEdit() {
    if (!FInplaceRichEdit) {
        FInplaceRichEdit = new TZvRichEdit(this);
        FInplaceRichEdit->SetParent(this);
        FInplaceRichEdit->SetVisible(false);
    }
    return FInplaceRichEdit;
}

}  // namespace grid
