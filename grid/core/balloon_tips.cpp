// The balloon tool tips of the cells and the grid's answers to the tool-tip window.
#include "grid/core/html_hint.h"
#include "grid/core/string_grid.h"
#include "grid/support/cell_text.h"
#include "grid/support/html_text.h"
#include "platform/ui/application.h"
#include "platform/ui/tool_tip.h"

namespace grid {
namespace {
constexpr int kBalloonTextLimit = 2048;  // longer texts are cut to 2045 characters and "..."
constexpr int kBalloonTitleLimit = 100;  // longer titles are cut to 97 characters and "..."
constexpr int kBalloonMaxWidth = 300;
}  // namespace

// Makes the tool-tip window once and registers the whole grid as its single tool. A call while the
// window exists returns at once, so the delays and the transparency are read from FBalloon when
// the window is made.
void ZOzeVuzuroVize::BalloonInit() {
    if (FBalloonWindow) return;
    FBalloonWindow = new ui::TToolTipWindow(this, ui::TTS_BALLOON | ui::TTS_ALWAYSTIP | ui::TTS_NOPREFIX);
    const TBalloonSettings& b = *FBalloon;
    FBalloonWindow->Perform(ui::TTM_SETDELAYTIME, ui::TTDT_INITIAL, b.InitialDelay);
    FBalloonWindow->Perform(ui::TTM_SETDELAYTIME, ui::TTDT_AUTOPOP, b.AutoHideDelay);
    FBalloonWindow->Perform(ui::TTM_SETDELAYTIME, ui::TTDT_RESHOW, b.ReshowDelay);
    ui::TToolInfo tool;
    // The tool's Id is the grid's own window handle, so no rectangle per cell is registered.
    // Callback makes the tip ask for its text by TTN_GETDISPINFO, which WMNotify answers for the
    // cell under the cursor.
    tool.Flags = ui::TTF_IDISHWND | ui::TTF_SUBCLASS;
    tool.Window = this;
    tool.Id = ui::HandleOf(this);
    tool.Callback = true;
    FBalloonWindow->Perform(ui::TTM_ADDTOOL, 0, reinterpret_cast<ui::LPARAM>(&tool));
    // Each cell's tip brings its own title and icon; this is what a tip without them shows.
    QString title = QStringLiteral("ToolTipText");
    FBalloonWindow->Perform(ui::TTM_SETTITLE, static_cast<ui::WPARAM>(ui::TTI_ERROR),
                            reinterpret_cast<ui::LPARAM>(&title));
    // Transparency is the reverse of opacity: 55 gives 255 - 55 = 200, and 0 leaves the window as
    // it was made.
    if (b.Transparency != 0) FBalloonWindow->SetOpacity(static_cast<std::uint8_t>(255 - b.Transparency));
}

// The pointer must be null afterwards: BalloonInit makes a window only when it is, and WMNotify
// tests it before comparing handles.
void ZOzeVuzuroVize::BalloonDone() {
    delete FBalloonWindow;
    FBalloonWindow = nullptr;
}

void ZOzeVuzuroVize::BalloonSettingsChanged() {
    if (IsLoading()) return;
    if (FBalloon->Enable())
        BalloonInit();
    else
        BalloonDone();
}

// Reduces the cell's displayed text to plain text and cuts it, then hands title, text and icon to
// IsBalloon and after it to OnCellBalloon. col is a real column index, not a displayed one.
void ZOzeVuzuroVize::BalloonTip(int col, int row, QString& title, QString& text, TBalloonIcon& icon) {
    QString raw = GetCellEx(col, row);
    const int kind = CellTextKind(raw, true);
    if (kind == ctkHTML) {
        raw = HTMLToPlainText(raw);
    } else if (kind == ctkRichText) {
        TZvRichEdit& rich = *GetRichEdit();
        LoadRichCellText(rich, raw);
        raw = rich.Text();
    }
    for (int i = 0; i + 1 < raw.size(); ++i)
        if (raw[i] == u'\t') raw[i] = u' ';
    int first = 0;
    while (first < raw.size() && (raw[first] == u'\r' || raw[first] == u'\n' || raw[first] == u'\t')) ++first;
    text = raw.size() > kBalloonTextLimit ? raw.mid(first, kBalloonTextLimit - 3) + "..." : raw.mid(first);
    icon = biInfo;
    // Set before the handlers run, so they meet a single space, not an empty title.
    if (title.isEmpty()) title = " ";
    // IsBalloon is asked only about cells inside the grid; the event below is raised for other
    // coordinates too, such as the negative ones WMNotify lets through.
    if (col >= 0 && row >= 0 && col < AllColCount() && row < RowCount())
        IsBalloon(col, row, title, text, icon);
    if (OnCellBalloon) OnCellBalloon(this, col, row, title, text, icon);
    // Cut last, so a title set by a handler is bounded too: 120 characters become 97 and "...",
    // 100 in all. The text was cut before the handlers, so what they put there keeps its length.
    if (title.size() > kBalloonTitleLimit) title = title.left(kBalloonTitleLimit - 3) + "...";
}

void ZOzeVuzuroVize::WMNotify(ui::TMessage& m) {
    const auto* hdr = reinterpret_cast<const ui::NMHDR*>(m.LParam);
    if (hdr) DateTimeChangeNotify(*hdr);
    // Notifications of other senders, and all of them while there is no balloon window, go on to
    // the base grid.
    if (!hdr || !FBalloonWindow || hdr->hwndFrom != ui::HandleOf(FBalloonWindow)) {
        TBaseGrid::WMNotify(m);
        return;
    }
    if (hdr->code == ui::TTN_GETDISPINFO) {
        // Without Enable the request goes unanswered: the window shows no tip; nor while a
        // column or row border or a header is being dragged.
        if (!FBalloon->Enable()) return;
        const ui::TGridState state = GridState();
        if (state != ui::gsNormal && state != ui::gsSelecting) return;
        auto* info = reinterpret_cast<ui::TToolTipDispInfo*>(m.LParam);
        const ui::TPoint p = ScreenToClient(ui::GetCursorPos());
        const ui::TGridCoord c = MouseCoord(p.X, p.Y);
        // Any cell of a merged block answers with the block's top left cell, so the tip is the
        // same all over it. Off the cells the coordinates stay as they are, negative ones
        // included.
        const ui::TRect block =
            c.X >= 0 && c.Y >= 0 ? DisplayedBlock(c.X, c.Y) : ui::TRect{c.X, c.Y, c.X, c.Y};
        const ui::TPoint base{block.Left, block.Top};
        const int col = base.X >= 0 ? RealColIndex(base.X) : base.X;
        QString title;
        TBalloonIcon icon = biInfo;
        BalloonTip(col, base.Y, title, info->Text, icon);
        FLastBalloonCell = {col, base.Y};
        info->Title = title;
        info->Icon = icon;
        FBalloonWindow->Perform(ui::TTM_SETMAXTIPWIDTH, 0, kBalloonMaxWidth);
        if (FBalloon->TextColor != ui::clNone)
            FBalloonWindow->Perform(ui::TTM_SETTIPTEXTCOLOR, static_cast<ui::WPARAM>(FBalloon->TextColor), 0);
        if (FBalloon->BackgroundColor != ui::clNone)
            FBalloonWindow->Perform(ui::TTM_SETTIPBKCOLOR, static_cast<ui::WPARAM>(FBalloon->BackgroundColor),
                                    0);
        return;
    }
    // Show and pop notices need nothing from the grid.
    if (hdr->code == ui::TTN_SHOW || hdr->code == ui::TTN_POP) return;
    TBaseGrid::WMNotify(m);
}

// ---- following the Office colour scheme -------------------------------------------------------

void ZOzeVuzuroVize::AdaptToOfficeTheme() {
    if (IsDesigning()) return;
    const TOfficeTheme theme = CurrentOfficeTheme();
    // The style is set only when the theme differs from the last one seen, so repeated calls under
    // one theme leave a style chosen since then alone.
    if (theme == FLastOfficeTheme) return;
    FLastOfficeTheme = theme;
    switch (theme) {
        case ot2003Blue: SetComponentStyle(tsOffice2003Blue); break;
        case ot2003Silver: SetComponentStyle(tsOffice2003Silver); break;
        case ot2003Olive: SetComponentStyle(tsOffice2003Olive); break;
        case ot2003Classic: SetComponentStyle(tsOffice2003Classic); break;
        case ot2007Blue: SetComponentStyle(tsOffice2007Luna); break;
        case ot2007Silver: SetComponentStyle(tsOffice2007Silver); break;
        case ot2007Black: SetComponentStyle(tsOffice2007Obsidian); break;
        case ot2010Blue: SetComponentStyle(tsOffice2010Blue); break;
        case ot2010Silver: SetComponentStyle(tsOffice2010Silver); break;
        case ot2010Black: SetComponentStyle(tsOffice2010Black); break;
        default: break;  // the 2013 schemes have no style of their own
    }
}

}  // namespace grid
