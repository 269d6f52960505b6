// The painting around the cells: the paint override with its extras (edit frame, the empty client
// area's background, the design-time quick-configuration box, OnPainted), the coloured border over
// the non-client frame, the sizing lines and the in-place date picker's change notice.
#include <algorithm>

#include "grid/core/string_grid.h"
#include "platform/ui/date_time_picker.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"

namespace grid {

namespace {

// The quick-configuration box: its width and the colours and font of its texts.
constexpr int kDesignBoxWidth = 150;
constexpr ui::TColor kDesignBoxPen = 0x808080;
constexpr ui::TColor kDesignBoxText = 0x800000;  // navy

void SetDesignFont(ui::TFont& font, bool underline) {
    font.SetName(QStringLiteral("Tahoma"));
    font.SetSize(8);
    font.SetColor(kDesignBoxText);
    font.SetStyle(underline ? ui::fsUnderline : 0);
}

// The box's close glyph: a small cross, drawn rather than taken from a picture.
void DrawCloseGlyph(ui::TCanvas& canvas, int x, int y) {
    canvas.Pen.SetColor(kDesignBoxPen);
    for (int d : {0, 1}) {
        canvas.MoveTo(x + 3 + d, y + 3);
        canvas.LineTo(x + 11 + d, y + 11);
        canvas.MoveTo(x + 10 + d, y + 3);
        canvas.LineTo(x + 2 + d, y + 11);
    }
}

}  // namespace

// ---- the paint override -----------------------------------------------------------------------------

void ZOzeVuzuroVize::Paint() {
    ui::TCanvas& canvas = Canvas();
    canvas.Pen.SetStyle(ui::psSolid);
    canvas.Brush.SetStyle(ui::bsSolid);
    TBaseGrid::Paint();

    // The edit frame: the current cell's rectangle outlined in the grid line colour, or in the
    // grid's colour where no grid lines are drawn.
    if (EditorMode()) {
        const bool lines = GridLineWidth() >= 1 && (Options() & (ui::goHorzLine | ui::goVertLine));
        canvas.Pen.SetColor(lines ? GridLineColor() : Color());
        canvas.Pen.SetWidth(1);
        canvas.Brush.SetStyle(ui::bsClear);
        canvas.Rectangle(CellRect(Col(), Row()));
        canvas.Brush.SetStyle(ui::bsSolid);
    }

    canvas.Pen.SetColor(ui::clBlack);
    if (!BackGround().Bitmap().Empty() || BackGround().ColorTo() != ui::clNone) PaintBackgroundArea(canvas);

    PaintDesignHelper();
    if (OnPainted) OnPainted(this);
}

// ---- the coloured border -------------------------------------------------------------------------------

void ZOzeVuzuroVize::PaintNonClientBorder() {
    // The kernel has no application-wide visual styles, so the standard ("Windows") style is
    // always the active one and only the look decides.
    if (FLook == glStandard || FLook == glClassic) return;
    if (FBorderStyle == bsNone || FBorderColor == ui::clNone) return;
    if (Flat() && FLook != glCustom) return;
    if (!HandleAllocated()) return;
    std::unique_ptr<ui::TCanvas> canvas = GetWindowCanvas();
    const int w = Width(), h = Height();
    canvas->Brush.SetStyle(ui::bsClear);
    canvas->Pen.SetStyle(ui::psSolid);
    canvas->Pen.SetWidth(1);
    canvas->Pen.SetMode(ui::pmCopy);
    if (FitCellsInGrid) {
        canvas->Pen.SetColor(FBorderColor);
        canvas->Rectangle({1, 1, w - 1, h - 1});
        if (Parent()) {
            canvas->Pen.SetColor(Parent()->Color());
            canvas->Rectangle({0, 0, w, h});
        }
    } else if (FIsComCtl6) {
        canvas->Pen.SetColor(FBorderColor);
        canvas->Rectangle({0, 0, w, h});
    }
}

void ZOzeVuzuroVize::WMNCPaint(ui::TMessage& m) {
    TBaseGrid::WMNCPaint(m);
    if (FUpdateCount <= 0) {
        PaintNonClientBorder();
        m.Result = 0;
    }
}

// ---- sizing lines ---------------------------------------------------------------------------------------

namespace {

// Exclusive-or with white inverts the dots, so the second line at the same place restores every
// pixel. (A black pen in exclusive-or mode changes no pixel; the line shows through its inverted
// dots.)
void XorDottedLine(ui::TCanvas& canvas, ui::TPoint from, ui::TPoint to) {
    const ui::TColor penColor = canvas.Pen.Color();
    const ui::TPenStyle penStyle = canvas.Pen.Style();
    const ui::TPenMode penMode = canvas.Pen.Mode();
    const int penWidth = canvas.Pen.Width();
    const ui::TBrushStyle brushStyle = canvas.Brush.Style();
    canvas.Pen.SetColor(ui::clWhite);
    canvas.Pen.SetStyle(ui::psDot);
    canvas.Pen.SetMode(ui::pmXor);
    canvas.Pen.SetWidth(1);
    canvas.Brush.SetStyle(ui::bsClear);
    canvas.MoveTo(from.X, from.Y);
    canvas.LineTo(to.X, to.Y);
    canvas.Brush.SetStyle(brushStyle);
    canvas.Pen.SetWidth(penWidth);
    canvas.Pen.SetMode(penMode);
    canvas.Pen.SetStyle(penStyle);
    canvas.Pen.SetColor(penColor);
}

}  // namespace

void ZOzeVuzuroVize::DrawColSizingLine(int x) {
    const ui::TRect last = CellRect(LeftCol(), RowCount() - 1);
    XorDottedLine(Canvas(), {x, 0}, {x, std::max(Height(), last.Bottom)});
}

void ZOzeVuzuroVize::DrawRowSizingLine(int y) {
    const ui::TRect last = CellRect(ColCount() - 1, TopRow());
    XorDottedLine(Canvas(), {0, y}, {std::max(Width(), last.Right), y});
}

// ---- the in-place date picker's change ---------------------------------------------------------------

void ZOzeVuzuroVize::DateTimeChangeNotify(const ui::NMHDR& hdr) {
    if (hdr.code != ui::DTN_DATETIMECHANGE || !OnDateTimeChange) return;
    const auto& change = reinterpret_cast<const ui::NMDATETIMECHANGE&>(hdr);
    // A picker whose check box is cleared holds no date.
    OnDateTimeChange(this, Col(), Row(), change.dwFlags == ui::GDT_VALID ? change.st : 0);
}

// ---- the design-time quick-configuration box ---------------------------------------------------------

int ZOzeVuzuroVize::DesignTextHeight() {
    ui::TMeasuringCanvas canvas;
    SetDesignFont(canvas.Font, false);
    return canvas.TextHeight(QStringLiteral("gh"));
}

QString ZOzeVuzuroVize::DesignLookText() {
    QString caption;
    GetLookCaption(FLook, caption);
    return QStringLiteral("Set look: ") + caption;
}

int ZOzeVuzuroVize::DesignHelperHitTest(int x, int y) {
    const int th = DesignTextHeight();
    const int lh = th + 2;
    const int bh = 4 * th + 18;
    const int w = ClientWidth(), h = ClientHeight();
    const int top = h - bh;
    ui::TMeasuringCanvas canvas;
    SetDesignFont(canvas.Font, true);
    int choice = -1;
    if (x > w - 16 && y > top && y < top + 16) choice = 4;
    if (x > w - kDesignBoxWidth && x < w - 132 + canvas.TextWidth(QStringLiteral("Allow edit")) &&
        y > top + lh + 4 && y < top + 2 * lh + 4)
        choice = 1;
    if (x > w - kDesignBoxWidth && x < w - 132 + canvas.TextWidth(QStringLiteral("Column numbers")) &&
        y > top + 2 * lh + 4 && y < top + 3 * lh + 4)
        choice = 2;
    if (x > w - kDesignBoxWidth && x < w - kDesignBoxWidth + canvas.TextWidth(DesignLookText()) &&
        y > top + 3 * lh + 4 && y < top + 4 * lh + 4)
        choice = 3;
    return choice;
}

void ZOzeVuzuroVize::PaintDesignHelper() {
    if (!IsDesigning() || !FShowDesignHelper) return;
    ui::TCanvas& canvas = Canvas();
    const int th = DesignTextHeight();
    const int w = ClientWidth(), h = ClientHeight();
    const ui::TRect box{w - kDesignBoxWidth, h - (4 * th + 18), w, h};

    canvas.Brush.SetStyle(ui::bsSolid);
    canvas.Brush.SetColor(ui::clInfoBk);
    canvas.Pen.SetStyle(ui::psSolid);
    canvas.Pen.SetMode(ui::pmCopy);
    canvas.Pen.SetWidth(1);
    canvas.Pen.SetColor(kDesignBoxPen);
    canvas.Rectangle(box);
    SetDesignFont(canvas.Font, true);
    canvas.TextOut(box.Left + 4, box.Top + 4, QStringLiteral("Quick config [v") + GetVersion() + "]");
    DrawCloseGlyph(canvas, box.Right - 16, box.Top + 2);

    const auto check = [&](int top, bool checked) {
        DrawCellCheckBox(canvas, {box.Left + 4, top, box.Left + 20, top + 16}, checked, ui::cbUnchecked,
                         false, csWinXP, false, true);
    };
    const auto text = [&](int x, int y, int choice, const QString& s) {
        SetDesignFont(canvas.Font, FDesignHelperChoice == choice);
        canvas.Brush.SetStyle(ui::bsSolid);
        canvas.Brush.SetColor(ui::clInfoBk);
        canvas.TextOut(x, y, s);
    };
    check(box.Top + th + 4, Options() & ui::goEditing);
    text(box.Left + 22, box.Top + th + 6, 1, QStringLiteral("Allow edit"));
    check(box.Top + 2 * th + 6, ShowColumnNumbers);
    text(box.Left + 22, box.Top + 2 * th + 8, 2, QStringLiteral("Column numbers"));
    text(box.Left + 4, box.Top + 3 * th + 10, 3, DesignLookText());
}

void ZOzeVuzuroVize::CMDesignHitTest(ui::TMessage& m) {
    TBaseGrid::CMDesignHitTest(m);
    if (!IsDesigning() || !FShowDesignHelper) return;
    const int choice = DesignHelperHitTest(ui::XFromLParam(m.LParam), ui::YFromLParam(m.LParam));
    if (choice != FDesignHelperChoice) {
        const int w = ClientWidth(), h = ClientHeight();
        const ui::TRect area{w - kDesignBoxWidth, h - 70, w, h};
        InvalidateRect(&area, false);
    }
    FDesignHelperChoice = choice;
    if (choice >= 1 && choice <= 4) m.Result = 1;
}

void ZOzeVuzuroVize::DesignHelperClick(int x, int y) {
    const int choice = DesignHelperHitTest(x, y);
    switch (choice) {
        case 1: SetOptions(Options() ^ ui::goEditing); break;
        case 2:
            ShowColumnNumbers = !ShowColumnNumbers;
            Invalidate();
            break;
        case 3: {
            struct TMenuLook {
                const char* Caption;
                TGridLook Look;
            };
            static constexpr TMenuLook kMenuLooks[] = {
                {"Standard", glStandard}, {"Soft", glSoft},           {"Classic", glClassic},
                {"VUD", glVUD},           {"ListView", glListView},   {"Office 2007", glOffice2007},
                {"Windows XP", glXP},     {"Windows Vista", glVista}, {"Windows 7", glWin7}};
            ui::TPopupMenu menu(nullptr);
            TGridLook chosen = FLook;
            bool picked = false;
            for (const TMenuLook& m : kMenuLooks) {
                const TGridLook look = m.Look;
                ui::TMenuItem* item =
                    menu.Items().Add(QString::fromLatin1(m.Caption), [&chosen, &picked, look](ui::TControl*) {
                        chosen = look;
                        picked = true;
                    });
                item->Checked = look == FLook;
                item->Tag = look + 1;
            }
            const ui::TPoint at = ClientToScreen({x, y});
            menu.Popup(at.X, at.Y);
            if (picked) SetLook(chosen);
            break;
        }
        case 4: SetShowDesignHelper(false); return;
        default: return;
    }
    // The designer registers a change only when the form changes: nudge its width there and back.
    if (ui::TForm* form = ui::GetParentForm(this)) {
        form->SetWidth(form->Width() - 1);
        form->SetWidth(form->Width() + 1);
    }
}

}  // namespace grid
