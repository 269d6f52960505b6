// Cell painting: the visual resolution as a table of cell settings and the colours, font,
// alignment and state it resolves; the drawing pipeline on a recording canvas; the cell text on
// small surfaces; the selection rectangle and right-to-left reading; formatted values and the
// number colours.
#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>
#include <functional>

#include "grid/core/cell_draw_context.h"
#include "grid/core/string_grid.h"
#include "grid/core/tests/test_grid.h"
#include "platform/ui/application.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/forms.h"
#include "platform/ui/platform_facts.h"

namespace grid {
namespace {

using ui::TColor;

// Colours are written blue, green, red from the high byte down, so 0x00FFFF is yellow, 0xFF00FF
// magenta and kSel 0x800000 a dark blue. The values differ from one another, so a resolved brush
// tells which setting supplied it.
constexpr TColor kGrid = 0xFFFFFF, kFixed = 0xC0C0C0, kPrimary = 0x00FFFF, kSecondary = 0xFF00FF;
constexpr TColor kSel = 0x800000;

// A grid of 6 columns (one fixed left, one fixed right) and 8 rows (one fixed, one footer), with
// plain colours and a formula evaluator.
class TPaintGrid : public ZOzeVuzuroVize {
public:
    // Gives each case the same known geometry: 60 by 20 cells with the top row and left column
    // fixed. Footers and right fixed columns are not set here; a case that needs them turns them
    // on itself, as the band setup does.
    explicit TPaintGrid(ui::TComponent* owner) : ZOzeVuzuroVize(owner) {
        SetColCount(6);
        SetRowCount(8);
        SetFixedRows(1);
        SetFixedCols(1);
        // The look's preset first, so the plain colours below hold.
        SetLook(glStandard);
        SetColor(kGrid);
        SetFixedColor(kFixed);
        SetSelectionColor(kSel);
        SetSelectionTextColor(ui::clBlack);
        SetDefaultColWidth(60);
        SetDefaultRowHeight(20);
    }
    // Starts from the stored text and strips one leading equals sign, so a text without it
    // evaluates to itself. This is enough for the "=42" alignment case, where the number is seen
    // in the result and not in the stored text.
    void EvaluateCell(int col, int row, QString& text) override {
        text = GetCellEx(col, row);
        if (text.startsWith(u'=')) text = text.mid(1);  // "=42" evaluates to 42
    }
};

// What a case compares after resolving a cell. State is the draw state as the grid left it, not
// the one passed in, so the fixed and selected flags in it are the grid's own decision.
struct TResolved {
    TColor Brush, FontColour;
    TAlignment HA;
    ui::TGridDrawState State;
};

// Runs GetVisualProperties on fresh locals and keeps four of its results. The state is taken by
// value and then changed through the reference, so a caller passing 0 gets back the flags the grid
// added. Alignment starts at left, so a right or centred result must come from the grid; gradient
// colours, vertical alignment and wrapping are dropped.
TResolved Resolve(ZOzeVuzuroVize& g, int col, int row, ui::TGridDrawState state = 0) {
    ui::TBrush brush;
    ui::TFont font;
    TColor to = 0, mirror = 0, mirrorTo = 0;
    TAlignment ha = ui::taLeftJustify;
    TVAlignment va = vtaTop;
    // Word wrap is seeded from the grid's own setting, unlike the other locals, which start from
    // fixed values.
    bool ww = g.WordWrap();
    TCellGradientDirection gd = GradientVertical;
    g.GetVisualProperties(col, row, state, false, true, true, brush, to, mirror, mirrorTo, font, ha, va, ww,
                          gd);
    return {brush.Color(), font.Color(), ha, state};
}

// Shared start for the tests that ask the grid for properties without drawing. The two fonts get
// the near-black colours 1 and 2, so a result shows whether the normal or the fixed font was used,
// and both stay distinct from the black of selected text.
struct VisualFixture : ::testing::Test {
    VisualFixture() : Host(400, 200) {
        G().SetSelection({-1, -1, -1, -1});  // nothing selected unless a case selects
        G().Font().SetColor(0x000001);
        G().FixedFont().SetColor(0x000002);
    }
    TPaintGrid& G() { return *Host.G; }
    TGridOnForm<TPaintGrid> Host;
};

// Each row names a setup, the cell to resolve and the expected brush, font colour, alignment and
// the fixed and selected flags. The setups are functions, so a case can combine settings freely,
// and the shared ones below are built by lambdas that return lambdas.
TEST_F(VisualFixture, CellSettingsResolveToColoursAlignmentAndState) {
    struct TCase {
        const char* Name;
        std::function<void(TPaintGrid&)> Setup;
        int Col, Row;
        TColor Brush, FontColour;
        TAlignment HA;
        bool Fixed, Selected;
    };
    // Bands of two primary rows and one secondary repeat every three rows, counted from the first
    // row below the fixed one. Grid row 1 is band row 0, row 3 is band row 2 and so secondary, and
    // row 4 is band row 3, which wraps to 0 and is primary again. The footer and right fixed
    // column are added to show that bands skip them.
    auto bands = [](TPaintGrid& g) {
        g.Bands().SetPrimaryColor(kPrimary);
        g.Bands().SetSecondaryColor(kSecondary);
        g.Bands().SetPrimaryLength(2);
        g.Bands().SetSecondaryLength(1);
        g.Bands().SetActive(true);
        g.SetFixedFooters(1);
        g.SetFixedRightCols(1);
    };
    // Selects the single cell at column 2, row 1, which lies on a primary band, so the mixer
    // blends kSel with kPrimary. The factor and the band setup are captured by value because the
    // returned function runs after this call has ended.
    auto selectBanded = [bands](int factor) {
        return [bands, factor](TPaintGrid& g) {
            bands(g);
            g.SetSelectionColorMixer(true);
            g.SetSelectionColorMixerFactor(factor);
            g.SetSelection({2, 1, 2, 1});
        };
    };
    // Stores the text in cell (2, 2) with automatic number alignment switched as asked. Only the
    // pointer is captured, which holds because the callers pass string literals.
    auto text = [](const char* t, bool autoAlign = true) {
        return [t, autoAlign](TPaintGrid& g) {
            g.AutoNumAlign = autoAlign;
            g.SetCellEx(2, 2, QString::fromUtf8(t));
        };
    };
    // Sets colours for negative numbers alone, so a positive number has nothing to take and keeps
    // the plain ones. Text colour 0x0000FF and background 0x00FF00 appear nowhere else in a plain
    // cell, so a match proves the rule applied.
    auto autoColour = [](const char* t) {
        return [t](TPaintGrid& g) {
            g.AutoColor().NegativeNumber().SetTextColor(0x0000FF);
            g.AutoColor().NegativeNumber().SetBkgColor(0x00FF00);
            g.SetCellEx(2, 2, QString::fromUtf8(t));
        };
    };
    // Per channel half of each, halves to even: red and green 127.5 → 128, blue 0x80 / 2.
    const TColor mix50 = 0x408080;
    // Some expectations are easy to break. A cell with its own brush in the fixed row loses the
    // fixed flag but keeps the fixed font colour 2. The two number rules also differ: "1e5" counts
    // as a number for alignment, while "-1.5E3" does not get the negative colours.
    const TCase cases[] = {
        {"plain cell", [](TPaintGrid&) {}, 2, 2, kGrid, 0x000001, ui::taLeftJustify, false, false},
        {"band row 0 primary", bands, 2, 1, kPrimary, 0x000001, ui::taLeftJustify, false, false},
        {"band row 1 primary", bands, 2, 2, kPrimary, 0x000001, ui::taLeftJustify, false, false},
        {"band row 2 secondary", bands, 2, 3, kSecondary, 0x000001, ui::taLeftJustify, false, false},
        {"band row 3 primary again", bands, 2, 4, kPrimary, 0x000001, ui::taLeftJustify, false, false},
        {"footer never banded", bands, 2, 7, kFixed, 0x000002, ui::taLeftJustify, true, false},
        {"right fixed never banded", bands, 5, 2, kFixed, 0x000002, ui::taLeftJustify, true, false},
        {"fixed column", [](TPaintGrid&) {}, 0, 3, kFixed, 0x000002, ui::taLeftJustify, true, false},
        {"fixed row, XP look: header gradient start", [](TPaintGrid& g) { g.SetLook(glXP); }, 2, 0,
         ui::clWhite, 0x000002, ui::taLeftJustify, true, false},
        {"own brush in a fixed row wins",
         [](TPaintGrid& g) { g.GetCellProperties(2, 0)->SetBrushColor(0x123456); }, 2, 0, 0x123456, 0x000002,
         ui::taLeftJustify, false, false},
        {"check-box cell in a fixed row takes the fixed colour",
         [](TPaintGrid& g) {
             // The same own brush as in the case before, but adding a check box afterwards brings
             // back both the fixed colour and the fixed flag.
             g.GetCellProperties(2, 0)->SetBrushColor(0x123456);
             g.AddCheckBox(2, 0, ui::cbChecked);
         },
         2, 0, kFixed, 0x000002, ui::taLeftJustify, true, false},
        {"an empty graphic keeps its own brush in a fixed row",
         [](TPaintGrid& g) {
             // A graphic object that has been given no cell type does not act like the check box:
             // the own brush still wins and the fixed flag stays off.
             g.GetCellProperties(2, 0)->SetBrushColor(0x123456);
             g.SetGraphicObjectEx(2, 0, new TCellGraphic);
         },
         2, 0, 0x123456, 0x000002, ui::taLeftJustify, false, false},
        {"selected on a band, mixer 50", selectBanded(50), 2, 1, mix50, ui::clBlack, ui::taLeftJustify, false,
         true},
        {"selected on a band, mixer 0", selectBanded(0), 2, 1, kPrimary, ui::clBlack, ui::taLeftJustify,
         false, true},
        {"selected on a band, mixer 100", selectBanded(100), 2, 1, kSel, ui::clBlack, ui::taLeftJustify,
         false, true},
        {"selected on the grid colour: selection colour unmixed",
         [](TPaintGrid& g) {
             // The cell has no band and no colour of its own, so there is nothing to blend with
             // and the brush is kSel exactly, although the mixer is on.
             g.SetSelectionColorMixer(true);
             g.SetSelection({2, 2, 2, 2});
         },
         2, 2, kSel, ui::clBlack, ui::taLeftJustify, false, true},
        {"AutoNumAlign 12.5", text("12.5"), 2, 2, kGrid, 0x000001, ui::taRightJustify, false, false},
        {"AutoNumAlign 1e5", text("1e5"), 2, 2, kGrid, 0x000001, ui::taRightJustify, false, false},
        {"AutoNumAlign formula", text("=42"), 2, 2, kGrid, 0x000001, ui::taRightJustify, false, false},
        {"AutoNumAlign text", text("abc"), 2, 2, kGrid, 0x000001, ui::taLeftJustify, false, false},
        {"no AutoNumAlign", text("12.5", false), 2, 2, kGrid, 0x000001, ui::taLeftJustify, false, false},
        {"property alignment beats AutoNumAlign",
         [](TPaintGrid& g) {
             // "12.5" alone would be aligned right, as the earlier case shows. Centre is used for
             // the property because it differs from both the right of a number and the left of
             // plain text.
             g.AutoNumAlign = true;
             g.SetCellEx(2, 2, QStringLiteral("12.5"));
             g.GetCellProperties(2, 2)->SetAlignment(ui::taCenter);
         },
         2, 2, kGrid, 0x000001, ui::taCenter, false, false},
        {"AutoColor -3", autoColour("-3"), 2, 2, 0x00FF00, 0x0000FF, ui::taLeftJustify, false, false},
        {"AutoColor not 1.5E3", autoColour("-1.5E3"), 2, 2, kGrid, 0x000001, ui::taLeftJustify, false, false},
        {"AutoColor positive unset", autoColour("3"), 2, 2, kGrid, 0x000001, ui::taLeftJustify, false, false},
        {"disabled grid", [](TPaintGrid& g) { g.SetEnabled(false); }, 2, 2, kGrid, 0xC0C0C0,
         ui::taLeftJustify, false, false},
        {"disabled row with enabled rows in use", [](TPaintGrid& g) { g.SetRowEnabled(2, false); }, 2, 2,
         kGrid, 0xC0C0C0, ui::taLeftJustify, false, false},
        {"the row below a disabled one", [](TPaintGrid& g) { g.SetRowEnabled(2, false); }, 2, 3, kGrid,
         0x000001, ui::taLeftJustify, false, false},
        {"a disabled real row shown one place up below a hidden row",
         [](TPaintGrid& g) {
             g.SetSelection({1, 1, 1, 1});  // hiding moves the current cell, so it needs one
             // The enabled flag belongs to the real row. Real row 3 is disabled first, then hiding
             // row 2 moves it to displayed row 2, and resolving displayed row 2 must find the grey
             // of real row 3.
             g.SetRowEnabled(3, false);
             g.HideRow(2);
         },
         2, 2, kGrid, 0xC0C0C0, ui::taLeftJustify, false, false},
        {"disabled grid, selected cell too",
         [](TPaintGrid& g) {
             // The two states meet here: the background is still the selection colour, but the
             // disabled grey wins over the selection's text colour.
             g.SetEnabled(false);
             g.SetSelection({2, 2, 2, 2});
         },
         2, 2, kSel, 0xC0C0C0, ui::taLeftJustify, false, true},
    };
    for (const TCase& c : cases) {
        // A new grid per case keeps settings such as hidden rows, looks or a disabled state from
        // reaching the next row of the table. The fixture's own grid is therefore not used, and
        // its preparation is repeated here.
        TGridOnForm<TPaintGrid> host(400, 200);
        TPaintGrid& g = *host.G;
        g.SetSelection({-1, -1, -1, -1});
        g.Font().SetColor(0x000001);
        g.FixedFont().SetColor(0x000002);
        // The setup must come after the selection is cleared and the font colours are set, or a
        // case's own selection would be lost.
        c.Setup(g);
        const TResolved r = Resolve(g, c.Col, c.Row);
        EXPECT_EQ(r.Brush, c.Brush) << c.Name;
        EXPECT_EQ(r.FontColour, c.FontColour) << c.Name;
        EXPECT_EQ(r.HA, c.HA) << c.Name;
        EXPECT_EQ(bool(r.State & ui::gdFixed), c.Fixed) << c.Name;
        EXPECT_EQ(bool(r.State & ui::gdSelected), c.Selected) << c.Name;
    }
}

// The factor is the percentage of the first colour, so 100 gives the first and 0 the second, and
// 150 is held to 100. When one colour is clNone the other comes back unmixed, whatever the factor.
// At 25, red is 64 or 0x40 and green is 0.75 × 255 = 191.25, rounded to 191 or 0xBF, which gives
// 0x00BF40.
TEST(MixColors, EdgesAndChannels) {
    EXPECT_EQ(MixColors(0x0000FF, 0x00FF00, 100), 0x0000FFu);
    EXPECT_EQ(MixColors(0x0000FF, 0x00FF00, 150), 0x0000FFu);
    EXPECT_EQ(MixColors(0x0000FF, 0x00FF00, 0), 0x00FF00u);
    EXPECT_EQ(MixColors(ui::clNone, 0x00FF00, 50), 0x00FF00u);
    EXPECT_EQ(MixColors(0x0000FF, ui::clNone, 50), 0x0000FFu);
    EXPECT_EQ(MixColors(0x0000FF, 0x00FF00, 25), 0x00BF40u);  // 0.25 × 255 = 63.75 → 64
}

TEST_F(VisualFixture, TheColourHookGivesACellItsBrushOnlyForGraphicsWithoutABackgroundOfTheirOwn) {
    struct TKindCase {
        TCellType Kind;
        bool TakesBrush;
    };
    // Cells with no graphic, a check box, a radio button, a comment or an empty graphic take the
    // cell's brush. Progress bars, buttons, pictures and rotated text do not. A change to how
    // GetCellColor treats a type shows up here with the type's number in the message.
    const TKindCase cases[] = {{ctNone, true},    {ctCheckBox, true}, {ctRadioButton, true},
                               {ctComment, true}, {ctEmpty, true},    {ctProgress, false},
                               {ctButton, false}, {ctPicture, false}, {ctRotated, false}};
    for (const TKindCase& c : cases) {
        TGridOnForm<TPaintGrid> host(400, 200);
        TPaintGrid& g = *host.G;
        g.GetCellProperties(2, 2)->SetBrushColor(0x123456);
        g.CreateCellGraphic(2, 2)->SetCellType(c.Kind);
        ui::TBrush brush;
        // The brush goes in with the grid colour, so finding 0x123456 afterwards means the hook
        // wrote it. GetCellColor is called directly, without the rest of GetVisualProperties,
        // which could change the brush for other reasons.
        brush.SetColor(kGrid);
        ui::TFont font;
        g.GetCellColor(2, 2, 0, brush, font);
        EXPECT_EQ(brush.Color() == 0x123456, c.TakesBrush) << static_cast<int>(c.Kind);
    }
}

// Handlers must know which index comes first, and the events are not uniform. For column 3, row 2,
// the word wrap and editor type events pass column then row, (3, 2), while the others recorded
// here pass row then column, (2, 3). Column and row differ on purpose, since equal numbers would
// hide a swap.
TEST_F(VisualFixture, HooksFireWithTheirParameterOrders) {
    // Each event's first two parameters after the sender, for the cell (column 3, row 2).
    std::vector<std::pair<QString, std::pair<int, int>>> seen;
    auto record = [&](const char* name, int a, int b) { seen.push_back({QString::fromUtf8(name), {a, b}}); };
    G().OnGetCellColor = [&](ui::TComponent*, int a, int b, ui::TGridDrawState, ui::TBrush&, ui::TFont&) {
        record("color", a, b);
    };
    G().OnGetAlignment = [&](ui::TComponent*, int a, int b, TAlignment&, TVAlignment&) {
        record("align", a, b);
    };
    G().OnGetWordWrap = [&](ui::TComponent*, int a, int b, bool&) { record("wrap", a, b); };
    G().OnIsFixedCell = [&](ui::TComponent*, int a, int b, bool&) { record("fixed", a, b); };
    G().OnIsPasswordCell = [&](ui::TComponent*, int a, int b, bool&) { record("password", a, b); };
    G().OnCanEditCell = [&](ui::TComponent*, int a, int b, bool&) { record("edit", a, b); };
    G().OnGetEditorType = [&](ui::TComponent*, int a, int b, TEditorType&) { record("editor", a, b); };
    G().OnGetCellGradient = [&](ui::TComponent*, int a, int b, TColor&, TColor&, TColor&, TColor&,
                                TCellGradientDirection&) { record("gradient", a, b); };
    // Resolving the cell fires the first five events of the expected list: fixed, colour,
    // gradient, wrap, alignment. The direct calls after it add the remaining four, so the list
    // checks the order of the events as well as their arguments.
    Resolve(G(), 3, 2);
    G().IsFixed(3, 2);
    G().CellIsPassword(3, 2);
    bool canEdit = true;
    G().CanEditCell(3, 2, canEdit);
    TEditorType editor = edNormal;
    G().GetEditorType(3, 2, editor);
    // The second "fixed" entry comes from the direct IsFixed call, the first one from resolving.
    // Moving a hook within the resolution changes this order and fails the comparison, even if its
    // arguments stay right.
    const std::vector<std::pair<QString, std::pair<int, int>>> expected = {
        {"fixed", {2, 3}}, {"color", {2, 3}},    {"gradient", {2, 3}}, {"wrap", {3, 2}},   {"align", {2, 3}},
        {"fixed", {2, 3}}, {"password", {2, 3}}, {"edit", {2, 3}},     {"editor", {3, 2}},
    };
    EXPECT_EQ(seen, expected);
}

// The flag passed to IsFixedCell is both input and result. If it arrives true, or the cell lies in
// a fixed column, the answer is already known and the event is skipped. An ordinary cell arriving
// with false is the one that asks, and the handler's answer comes back in the flag.
TEST_F(VisualFixture, IsFixedCellDoesNotAskTheEventForACellAlreadyFixed) {
    int asked = 0;
    G().OnIsFixedCell = [&](ui::TComponent*, int, int, bool& f) {
        ++asked;
        f = true;
    };
    bool fixed = true;
    G().IsFixedCell(3, 3, fixed);
    EXPECT_EQ(asked, 0);
    // The flag must be cleared before each call, as a true left over from the last one would
    // itself stop the event from being asked.
    fixed = false;
    G().IsFixedCell(0, 3, fixed);  // a fixed column
    EXPECT_EQ(asked, 0);
    fixed = false;
    G().IsFixedCell(3, 3, fixed);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(fixed);
    // The event makes a normal cell paint fixed.
    EXPECT_TRUE(Resolve(G(), 3, 3).State & ui::gdFixed);
}

// The selection rectangle is left, top, right, bottom with both ends included, so {2, 2, 3, 4}
// covers columns 2 to 3 and rows 2 to 4.
TEST_F(VisualFixture, IsSelectedFollowsTheSelectionMode) {
    G().SetSelection({2, 2, 3, 4});
    EXPECT_TRUE(G().IsSelected(2, 2));
    EXPECT_TRUE(G().IsSelected(3, 4));
    EXPECT_FALSE(G().IsSelected(4, 4));
    EXPECT_FALSE(G().IsSelected(0, 3));  // fixed
    // Keys are built from column and row. Once disjunct selection is on, this list alone decides:
    // (4, 5) is selected without being in the rectangle, and (2, 2) no longer is although the
    // rectangle still covers it.
    G().SelectedCells().push_back(ZOzeVuzuroVize::CellSelectionKey(4, 5));
    G().MouseActions().SetDisjunctCellSelect(true);
    EXPECT_TRUE(G().IsSelected(4, 5));
    EXPECT_FALSE(G().IsSelected(2, 2));
}

// GetDefaultVisualProperties gives a colour only where it is the grid's plain one. For a fixed
// cell or with bands active it answers clNone, so a caller that keeps the result does not pin a
// colour that depends on the cell's place or on the band setting.
TEST_F(VisualFixture, DefaultVisualPropertiesNeverFreezeFixedBandOrSelectionColours) {
    ui::TFont font;
    ui::TBrush brush;
    TColor to = 0, m = 0, mt = 0;
    TAlignment ha = ui::taLeftJustify;
    TVAlignment va = vtaTop;
    bool ww = false;
    TCellGradientDirection gd = GradientVertical;
    G().GetDefaultVisualProperties(2, 2, font, brush, to, m, mt, ha, va, ww, gd);
    EXPECT_EQ(brush.Color(), kGrid);
    G().GetDefaultVisualProperties(0, 2, font, brush, to, m, mt, ha, va, ww, gd);
    EXPECT_EQ(brush.Color(), ui::clNone);
    G().Bands().SetActive(true);
    // The same cell gave kGrid a moment ago; switching bands on is enough to turn its answer into
    // clNone.
    G().GetDefaultVisualProperties(2, 2, font, brush, to, m, mt, ha, va, ww, gd);
    EXPECT_EQ(brush.Color(), ui::clNone);
    // A disabled grid's font colour does not become the cell's own.
    G().Bands().SetActive(false);
    G().SetEnabled(false);
    G().GetDefaultVisualProperties(2, 2, font, brush, to, m, mt, ha, va, ww, gd);
    EXPECT_EQ(font.Color(), 0x000001u);
}

// ---- the drawing pipeline ----------------------------------------------------------------------

struct PipelineFixture : ::testing::Test {
    // Cell (2, 2) holds "abc" and the grid has the focus, which the focus rectangle needs. Tests
    // find the cell's text in the log by its ending " abc".
    PipelineFixture() : Host(400, 200) {
        G().SetCellEx(2, 2, QStringLiteral("abc"));
        G().SetFocus();
    }
    TPaintGrid& G() { return *Host.G; }
    // Draws one cell and returns the canvas calls as text lines. The cell rectangle is passed one
    // pixel smaller on each side, and the canvas is as large as the grid, so logged coordinates
    // are grid coordinates. A DrawText line has space-separated fields: the name, the rectangle as
    // left,top,right,bottom, the flags in hexadecimal, then the text. The parsing below depends on
    // that order.
    QStringList Draw(int col, int row) {
        ui::TRecordingCanvas canvas(400, 200);
        QStringList log;
        canvas.SetLog(&log);
        G().DrawGridCell(canvas, col, row, G().CellRect(col, row).Inflate(-1, -1), 0);
        return log;
    }
    // Counts lines by how they start, so the arguments of a call do not matter.
    static int Count(const QStringList& log, const QString& prefix) {
        int n = 0;
        for (const QString& l : log) n += l.startsWith(prefix);
        return n;
    }
    TGridOnForm<TPaintGrid> Host;
};

// Exactly two log lines are expected, text first and focus rectangle second, so a stray border or
// extra text call fails the size check. The whole log is printed then, to show what was added.
TEST_F(PipelineFixture, APlainCellDrawsItsTextAndTheFocusRectangleOnly) {
    G().MoveCurrentCell(2, 2);
    ASSERT_TRUE(G().Focused());
    const QStringList log = Draw(2, 2);
    ASSERT_EQ(log.size(), 2) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("DrawText")) && log[0].endsWith(QStringLiteral(" abc")));
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("DrawFocusRect")));
    // Borders asked for by the hook are drawn.
    G().OnGetCellBorder = [](ui::TComponent*, int, int, ui::TPen&, TCellBorders& b) { b = cbTop | cbBottom; };
    // A border side costs one LineTo each, so asking for top and bottom gives two.
    EXPECT_EQ(Count(Draw(2, 2), QStringLiteral("LineTo")), 2);
}

// One grid serves all the cases, unlike the property table above. The loop therefore puts back the
// focus option, the row select option, the current cell and the focus before each setup, and a new
// case that changes anything else must have it reset there too.
TEST_F(PipelineFixture, FocusRectangleConditions) {
    struct TCase {
        const char* Name;
        std::function<void()> Setup;
        bool Drawn;
    };
    const TCase cases[] = {
        {"current cell, focused", [] {}, true},
        {"HideFocusRect", [this] { G().HideFocusRect = true; }, false},
        {"row select", [this] { G().SetOptions(G().Options() | ui::goRowSelect); }, false},
        {"another cell", [this] { G().MoveCurrentCell(3, 2); }, false},
        {"no focus",
         [this] {
             // The form's focused control is cleared before the parent takes the focus, so the
             // grid is no longer focused although (2, 2) is still its current cell.
             Host.Form->SetFocusedControl(nullptr);
             G().Parent()->SetFocus();
         },
         false},
    };
    for (const TCase& c : cases) {
        G().HideFocusRect = false;
        G().SetOptions(G().Options() & ~ui::goRowSelect);
        G().MoveCurrentCell(2, 2);
        G().SetFocus();
        c.Setup();
        EXPECT_EQ(Count(Draw(2, 2), QStringLiteral("DrawFocusRect")), c.Drawn ? 1 : 0) << c.Name;
    }
}

// With NoDefaultDraw set and a handler assigned, the grid skips the cell text but still draws the
// border and the focus rectangle around what the handler paints. The first drawing raises the
// event count to 1 and the second, with default drawing back on, to 2.
TEST_F(PipelineFixture, NoDefaultDrawWithOnDrawCellLeavesTheTextToTheEvent) {
    G().NoDefaultDraw = true;
    int events = 0;
    G().OnDrawCell = [&](ui::TControl*, int col, int row, ui::TRect, ui::TGridDrawState) {
        ++events;
        EXPECT_EQ(col, 2);
        EXPECT_EQ(row, 2);
    };
    G().OnGetCellBorder = [](ui::TComponent*, int, int, ui::TPen&, TCellBorders& b) { b = cbLeft; };
    G().MoveCurrentCell(2, 2);
    const QStringList log = Draw(2, 2);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(Count(log, QStringLiteral("DrawText")), 0);
    EXPECT_EQ(Count(log, QStringLiteral("LineTo")), 1);
    EXPECT_EQ(Count(log, QStringLiteral("DrawFocusRect")), 1);
    // Without NoDefaultDraw both draw.
    G().NoDefaultDraw = false;
    EXPECT_EQ(Count(Draw(2, 2), QStringLiteral("DrawText")), 1);
    EXPECT_EQ(events, 2);
}

// The zoom is added to the font size and the sum is held at 1 or more: 8 − 8 = 0 and 8 − 12 = −4
// both give 1, while 8 + 2 gives 10.
TEST_F(PipelineFixture, ZoomNeverGoesBelowOnePoint) {
    EXPECT_EQ(ZoomedFontSize(8, -8), 1);
    EXPECT_EQ(ZoomedFontSize(8, -12), 1);
    EXPECT_EQ(ZoomedFontSize(8, 2), 10);
    int size = 0;
    G().Font().SetSize(8);
    G().ZoomFactor = -8;
    // The size is read inside the custom draw event, while the canvas still carries the font
    // chosen for the cell, which shows that drawing uses the same lower limit.
    G().OnCustomCellDraw = [&](ui::TComponent*, ui::TCanvas& c, int, int, ui::TGridDrawState, ui::TRect,
                               bool) { size = c.Font.Size(); };
    Draw(2, 2);
    EXPECT_EQ(size, 1);
}

TEST_F(PipelineFixture, AlwaysVisibleButtonsNarrowTheTextBySixteenEach) {
    const ui::TRect cell = G().CellRect(2, 2).Inflate(-1, -1);
    // Takes the right edge, the third number of the rectangle, from the DrawText line that draws
    // "abc". A result of −1 means the text was not drawn at all.
    auto textRight = [&] {
        for (const QString& l : Draw(2, 2))
            if (l.startsWith(QStringLiteral("DrawText")) && l.endsWith(QStringLiteral(" abc")))
                return l.section(u' ', 1, 1).section(u',', 2, 2).toInt();
        return -1;
    };
    const int plain = textRight();
    EXPECT_EQ(plain, cell.Right - G().XYOffset.X);
    // The drop-down has to be set as always visible and the cell must report a combo box before
    // the text gives up 16 pixels. The edit button then takes another 16, making 32.
    G().ControlLook().SetDropDownAlwaysVisible(true);
    G().OnHasComboBox = [](ui::TComponent*, int, int, bool& h) { h = true; };
    EXPECT_EQ(textRight(), plain - 16);
    G().OnHasEditBtn = [](ui::TComponent*, int, int, bool& h) { h = true; };
    EXPECT_EQ(textRight(), plain - 32);
    // The borders see the whole rectangle again.
    ui::TRect borderRect;
    G().OnGetCellBorderProp = [&](ui::TComponent*, int, int, ui::TPen&, ui::TPen&, ui::TPen&, ui::TPen&) {};
    G().OnCustomCellDraw = [&](ui::TComponent*, ui::TCanvas&, int, int, ui::TGridDrawState, ui::TRect r,
                               bool) { borderRect = r; };
    Draw(2, 2);
    // The custom draw event runs with both buttons still on, yet its right edge is not 32 short.
    // It is one pixel beyond the rectangle passed in, which undoes the inflate by −1 and gives the
    // full cell edge.
    EXPECT_EQ(borderRect.Right, cell.Right + 1);
}

// ---- the cell text ------------------------------------------------------------------------------

TEST_F(PipelineFixture, TextKindsAndLines) {
    // Each case sets the text first and then its own switches, and the expected value is the text
    // that reaches the canvas, not the stored one.
    struct TCase {
        const char* Name;
        QString Text;
        std::function<void()> Setup;
        QString Drawn;  // the text of the last DrawText call
    };
    // Longer than the 4096 characters that are drawn from one text, so the last case can show
    // where the text is cut.
    const QString longText(5000, u'x');
    const TCase cases[] = {
        {"HTML with EnableHTML", QStringLiteral("<b>bold</b>"), [] {}, QStringLiteral("bold")},
        {"HTML without EnableHTML", QStringLiteral("<b>bold</b>"), [this] { G().EnableHTML = false; },
         QStringLiteral("<b>bold</b>")},
        {"two lines, no wrap: the first", QStringLiteral("one\r\ntwo"), [this] { G().SetWordWrap(false); },
         QStringLiteral("one")},
        {"password", QStringLiteral("<b>x</b>"),
         [this] {
             // HTML is turned off so the markup counts as plain characters: "<b>x</b>" has 8, and
             // 8 stars are drawn.
             G().EnableHTML = false;
             G().OnIsPasswordCell = [](ui::TComponent*, int, int, bool& p) { p = true; };
         },
         QStringLiteral("********")},
        {"4096 of 5000", longText, [this] { G().SetWordWrap(false); }, longText.left(4096)},
    };
    for (const TCase& c : cases) {
        // Puts back what the setups change, since all cases share one grid. It must run before the
        // setup, or the case's own switches would be undone.
        G().EnableHTML = true;
        G().SetWordWrap(true);
        G().OnIsPasswordCell = nullptr;
        G().SetCellEx(2, 2, c.Text);
        c.Setup();
        QString last;
        // Keeps the text of the last DrawText line. Taking everything from the fourth field on
        // leaves spaces inside the text intact.
        for (const QString& l : Draw(2, 2))
            if (l.startsWith(QStringLiteral("DrawText"))) last = l.section(u' ', 3);
        EXPECT_EQ(last, c.Drawn) << c.Name;
    }
}

// The pixels of one cell drawn on its own small surface.
QImage DrawCellPixels(TPaintGrid& g, int col, int row) {
    // The surface starts out white, and the origin is moved so the cell's top left corner falls on
    // (0, 0). The copy then cuts out exactly the cell, so images of the same cell can be compared
    // pixel by pixel. The cell must fit in 200 by 60, which the 60 by 20 default does.
    ui::TRecordingCanvas canvas(200, 60);
    canvas.Brush.SetColor(ui::clWhite);
    canvas.FillRect({0, 0, 200, 60});
    const ui::TRect r = g.CellRect(col, row);
    canvas.SetOrigin({-r.Left, -r.Top});
    g.DrawGridCell(canvas, col, row, r.Inflate(-1, -1), 0);
    return canvas.Image().copy(0, 0, r.Right - r.Left, r.Bottom - r.Top);
}

// Goes through the columns from the right and returns the first that holds a dark pixel, grey
// below 128, or −1 for an image without one. Lighter smoothing at the edge of a letter is ignored.
int RightmostInk(const QImage& img) {
    for (int x = img.width() - 1; x >= 0; --x)
        for (int y = 0; y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 128) return x;
    return -1;
}

// Twenty-four wide letters cannot fit a 60 pixel column. The first picture cuts them at the edge
// and the second, with EnhTextSize on, must differ from it and keep its ink inside the text
// margin.
TEST_F(PipelineFixture, EnhTextSizeEndsAWideLineInAnEllipsis) {
    G().SetWordWrap(false);
    G().SetCellEx(2, 2, QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWW"));
    const QImage clipped = DrawCellPixels(G(), 2, 2);
    G().EnhTextSize = true;
    const QImage ellipsis = DrawCellPixels(G(), 2, 2);
    EXPECT_NE(clipped, ellipsis);
    // The ellipsis ends inside the text rectangle (cell width − 1 − XYOffset.X).
    EXPECT_LT(RightmostInk(ellipsis),
              G().CellRect(2, 2).Right - G().CellRect(2, 2).Left - 1 - G().XYOffset.X);
    // The kernel's own ellipsis text is what is drawn.
    ui::TRecordingCanvas c(10, 10);
    c.Font.Assign(G().Font());
    QString modified;
    ui::TRect tr = G().CellRect(2, 2).Inflate(-1, -1);
    tr.Left += G().XYOffset.X;
    tr.Right -= G().XYOffset.X;
    // Asks the canvas for the shortened string instead of a picture: the modify flag makes
    // DrawText write the text it really shows into the last argument. The rectangle repeats the
    // cell's, narrowed by the horizontal offset on both sides.
    c.DrawText(G().Cells(2, 2), tr, ui::DT_SINGLELINE | ui::DT_END_ELLIPSIS | ui::DT_MODIFYSTRING, &modified);
    EXPECT_TRUE(modified.endsWith(QStringLiteral("..."))) << modified.toStdString();
}

TEST_F(PipelineFixture, SortGlyphSitsTextWidthPlusTenLeftOfARightAlignedHeadersEdge) {
    G().SetCellEx(2, 0, QStringLiteral("Name"));
    G().SortSettings().SetShow(true);
    G().SortSettings().Column = 2;
    G().SortSettings().Direction = sdAscending;
    G().OnGetAlignment = [](ui::TComponent*, int, int, TAlignment& h, TVAlignment&) {
        h = ui::taRightJustify;
    };
    const QStringList log = Draw(2, 0);
    // The ascending outline starts at (X − 4, Y + 4).
    ui::TMeasuringCanvas m;
    // The header lies in the fixed row, so the text is measured with the fixed font. With the
    // normal font the expected glyph position would be wrong whenever the two differ in width.
    m.Font.Assign(G().FixedFont());
    const ui::TRect r = G().CellRect(2, 0).Inflate(-1, -1);
    // The width used for the position is capped at the cell width less 16, so a long title cannot
    // push the glyph out of the cell on the left. With a right edge of 200 and a text 30 wide, X
    // is 200 − 30 − 10 = 160 and the outline starts at 156.
    const int tw = std::min(r.Right - r.Left - 16, m.TextWidth(QStringLiteral("Name")));
    const int x = r.Right - tw - 10;
    const int y = r.Top + 8;
    EXPECT_TRUE(log.contains(QStringLiteral("MoveTo %1,%2").arg(x - 4).arg(y + 4)))
        << log.join(u'\n').toStdString();
    // The next point is the tip, 8 pixels above the start, which is what makes the glyph point
    // upward for ascending order.
    EXPECT_TRUE(log.contains(QStringLiteral("LineTo %1,%2").arg(x).arg(y - 4)));
}

// Index glyphs are drawn transparent: the corner colour of the pictures leaves the header's own
// background, whichever way the column is sorted.
TEST_F(PipelineFixture, SortIndexGlyphsAreDrawnTransparent) {
    constexpr ui::TColor kKey = 0xFF00FF;  // the pictures' background (bottom-left pixel)
    ui::TBitmap glyph(14, 14);
    glyph.Canvas().Brush.SetColor(kKey);
    glyph.Canvas().FillRect({0, 0, 14, 14});
    glyph.Canvas().Brush.SetColor(0xFF0000);  // a blue mark
    glyph.Canvas().FillRect({5, 5, 9, 9});
    // Both directions get the same picture, so one pair of pixel counts serves for ascending and
    // descending alike.
    G().SortSettings().SetIndexUpGlyph(glyph);
    G().SortSettings().SetIndexDownGlyph(glyph);
    G().SortSettings().SetShow(true);
    G().SortSettings().IndexShow = true;
    G().SetCellEx(2, 0, QStringLiteral("Name"));
    for (bool ascending : {true, false}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        // Clearing first leaves exactly one index entry, the column under test, in the direction
        // of this round.
        G().SortIndexes().Clear();
        G().SortIndexes().AddIndex(2, ascending);
        const QImage img = DrawCellPixels(G(), 2, 0);
        int key = 0, mark = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                // Counts pixels that match the key colour exactly. The magenta reads the same in
                // both byte orders, while the mark's 0xFF0000 has blue in its high byte and so is
                // looked for as pure blue.
                key += qRed(p) == 255 && qGreen(p) == 0 && qBlue(p) == 255;
                mark += qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 255;
            }
        EXPECT_EQ(key, 0) << "the pictures' background is left out";
        EXPECT_GT(mark, 0) << "the glyph's mark is drawn";
    }
}

// ---- right-to-left reading ----------------------------------------------------------------------

// Turns the right-to-left locale on for one test.
struct TRightToLeftLocale {
    // Keeps the old value before changing the shared platform setting and puts it back when the
    // object goes out of scope. That also happens when a failed assertion leaves the test early,
    // so later tests do not inherit the locale.
    explicit TRightToLeftLocale(bool on) : Saved(ui::PlatformFacts().RightToLeftLocale) {
        ui::PlatformFacts().RightToLeftLocale = on;
    }
    ~TRightToLeftLocale() { ui::PlatformFacts().RightToLeftLocale = Saved; }
    bool Saved;
};

TEST_F(PipelineFixture, RightToLeftReadingNeedsTheLocaleAndAModeOtherThanLeftToRight) {
    struct TCase {
        bool Locale;
        TBiDiMode Mode;
        bool Rtl;
    };
    // The first two rows show that neither the locale nor the mode is enough alone. The last three
    // show that each of the modes other than left to right works once the locale is on.
    const TCase cases[] = {
        {false, bdRightToLeft, false},
        {true, bdLeftToRight, false},
        {true, bdRightToLeft, true},
        {true, bdRightToLeftNoAlign, true},
        {true, bdRightToLeftReadingOnly, true},
    };
    const ui::TRect cell = G().CellRect(2, 2).Inflate(-1, -1);
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Locale) + " " + std::to_string(c.Mode));
        // Lives for one round of the loop, so each case starts from the platform's original
        // setting.
        TRightToLeftLocale locale(c.Locale);
        G().BiDiMode = c.Mode;
        EXPECT_EQ(G().UseRightToLeftReading(), c.Rtl);
        QString call;
        for (const QString& l : Draw(2, 2))
            if (l.startsWith(QStringLiteral("DrawText")) && l.endsWith(QStringLiteral(" abc"))) call = l;
        ASSERT_FALSE(call.isEmpty());
        // The flags are logged in hexadecimal, so they are read with base 16 before the reading
        // bit is tested.
        const std::uint32_t flags = call.section(u' ', 2, 2).toUInt(nullptr, 16);
        EXPECT_EQ((flags & ui::DT_RTLREADING) != 0, c.Rtl);
        // The layout stays left to right: the text keeps its left margin and gains the right one.
        const QString rect = call.section(u' ', 1, 1);
        // The left edge keeps its offset in both readings. The right edge loses the offset only
        // for left to right; with right-to-left reading the rectangle runs to the cell's full
        // right edge.
        EXPECT_EQ(rect.section(u',', 0, 0).toInt(), cell.Left + G().XYOffset.X);
        EXPECT_EQ(rect.section(u',', 2, 2).toInt(), c.Rtl ? cell.Right : cell.Right - G().XYOffset.X);
    }
}

TEST_F(PipelineFixture, ARightToLeftCellReadsItsTextRightToLeft) {
    TRightToLeftLocale locale(true);
    G().BiDiMode = bdRightToLeft;
    G().SetWordWrap(false);
    G().OnGetAlignment = [](ui::TComponent*, int, int, TAlignment& h, TVAlignment&) {
        h = ui::taRightJustify;
    };
    // The exclamation mark has no direction of its own, so it moves to the other side of the
    // letters when the reading changes. Plain "abc" would look the same both ways.
    G().SetCellEx(2, 2, QStringLiteral("abc!"));
    const QImage drawn = DrawCellPixels(G(), 2, 2);
    // Read right to left, the closing mark comes first: what a left-to-right "!abc" shows.
    ui::TRecordingCanvas expected(200, 60);
    expected.Brush.SetColor(ui::clWhite);
    expected.FillRect({0, 0, 200, 60});
    expected.Font.Assign(G().Font());
    // The clear brush keeps DrawText from painting a background behind the letters, so only the
    // text lies on the white surface.
    expected.Brush.SetStyle(ui::bsClear);
    const ui::TRect r = G().CellRect(2, 2);
    // Builds by hand the text rectangle the grid should use: one pixel in for the shrunken cell,
    // plus the offset on the left and top. There is no offset on the right, as right-to-left
    // reading uses the full width, and with right alignment a wrong edge would shift the whole
    // text.
    ui::TRect tr{1 + G().XYOffset.X, 1 + G().XYOffset.Y, r.Right - r.Left - 1, r.Bottom - r.Top - 1};
    expected.DrawText(QStringLiteral("!abc"), tr, ui::DT_SINGLELINE | ui::DT_RIGHT | ui::DT_NOPREFIX);
    const QImage want = expected.Image().copy(0, 0, r.Right - r.Left, r.Bottom - r.Top);
    EXPECT_EQ(drawn, want);
    // Left to right it is not.
    G().BiDiMode = bdLeftToRight;
    EXPECT_NE(DrawCellPixels(G(), 2, 2), want);
}

TEST_F(PipelineFixture, HtmlCellsHandTheModeToTheRenderer) {
    TRightToLeftLocale locale(true);
    G().SetCellEx(2, 2, QStringLiteral("<b>abc</b>"));
    // Adds 1 for a run with the reading flag and −100 for one without. A positive sum means the
    // text was drawn and no run lacked the flag, and a negative one that some run did. If nothing
    // was drawn the sum is 0, which fails both checks.
    auto rtlRuns = [&] {
        int n = 0;
        for (const QString& l : Draw(2, 2))
            if (l.startsWith(QStringLiteral("DrawText")) && l.endsWith(QStringLiteral(" abc")))
                n += (l.section(u' ', 2, 2).toUInt(nullptr, 16) & ui::DT_RTLREADING) != 0 ? 1 : -100;
        return n;
    };
    EXPECT_LT(rtlRuns(), 0);
    G().BiDiMode = bdRightToLeftReadingOnly;
    EXPECT_GT(rtlRuns(), 0);
}

// ---- the selection rectangle --------------------------------------------------------------------

TEST_F(PipelineFixture, EachSelectedCellDrawsTheSelectionEdgesItLiesOn) {
    // The coordinates below hold only for one-pixel grid lines, so a change of these defaults
    // stops the test here instead of failing each edge.
    ASSERT_TRUE(G().Options() & ui::goVertLine);
    ASSERT_EQ(G().GridLineWidth(), 1);
    G().SetSelectionRectangle(true);
    G().SetSelection({2, 2, 3, 3});
    // Keeps just the pen moves of the log, in order, since the text and other calls do not matter
    // for the outline.
    auto lines = [&](int col, int row) {
        QStringList out;
        for (const QString& l : Draw(col, row))
            if (l.startsWith(QStringLiteral("MoveTo")) || l.startsWith(QStringLiteral("LineTo"))) out << l;
        return out;
    };
    // The same shrunken rectangle that Draw hands to the grid, so expected and logged coordinates
    // share one base.
    auto r = [&](int col, int row) { return G().CellRect(col, row).Inflate(-1, -1); };
    auto seg = [](int x1, int y1, int x2, int y2) {
        return QStringList{QStringLiteral("MoveTo %1,%2").arg(x1).arg(y1),
                           QStringLiteral("LineTo %1,%2").arg(x2).arg(y2)};
    };
    // With grid lines the pen is 2 wide: the left and top edges lie on the cell's first pixels,
    // the right and bottom ones on its last; an edge running on into the next selected cell
    // reaches one pixel further.
    const ui::TRect tl = r(2, 2), tr = r(3, 2), bl = r(2, 3), br = r(3, 3);
    struct TCase {
        int Col, Row;
        QStringList Lines;
    };
    // Vertical edges come before horizontal ones, as the log is compared in order. With a top left
    // cell of 101,41,159,59 the left edge goes from (101, 59) to (101, 40) and the top from (100,
    // 41) to (159, 41). The cell to its right starts its top edge 2 pixels before its own left, so
    // the two parts join without a gap.
    const TCase cases[] = {
        {2, 2, seg(tl.Left, tl.Bottom, tl.Left, tl.Top - 1) + seg(tl.Left - 1, tl.Top, tl.Right, tl.Top)},
        {3, 2,
         seg(tr.Right - 1, tr.Bottom, tr.Right - 1, tr.Top - 1) +
             seg(tr.Left - 2, tr.Top, tr.Right - 1, tr.Top)},
        {2, 3,
         seg(bl.Left, bl.Bottom, bl.Left, bl.Top - 1) + seg(bl.Left - 1, bl.Bottom, bl.Right, bl.Bottom)},
        {3, 3,
         seg(br.Right - 1, br.Bottom, br.Right - 1, br.Top - 1) +
             seg(br.Left - 2, br.Bottom, br.Right - 1, br.Bottom)},
        {4, 2, {}},  // outside the selection
    };
    for (const TCase& c : cases) EXPECT_EQ(lines(c.Col, c.Row), c.Lines) << c.Col << "," << c.Row;
    // Fixed cells are never outlined, and nothing without SelectionRectangle.
    G().SetSelection({0, 2, 3, 3});
    EXPECT_TRUE(lines(0, 2).isEmpty());
    G().SetSelectionRectangle(false);
    EXPECT_TRUE(lines(3, 3).isEmpty());
    // Without grid lines the pen is 1 wide and the left and top edges lie one pixel further out.
    G().SetSelectionRectangle(true);
    G().SetSelection({2, 2, 2, 2});
    G().SetOptions(G().Options() & ~(ui::goVertLine | ui::goHorzLine));
    // A single selected cell lies on all four sides, drawn in the order left, right, top, bottom.
    // Compared with the cases above, left, top and bottom each move by one pixel, the bottom from
    // Bottom to Bottom − 1, while the right edge stays at Right − 1.
    EXPECT_EQ(lines(2, 2), seg(tl.Left - 1, tl.Bottom, tl.Left - 1, tl.Top - 1) +
                               seg(tl.Right - 1, tl.Bottom, tl.Right - 1, tl.Top - 1) +
                               seg(tl.Left - 1, tl.Top - 1, tl.Right - 1, tl.Top - 1) +
                               seg(tl.Left - 1, tl.Bottom - 1, tl.Right - 1, tl.Bottom - 1));
    // A merged block under the selection is outlined whole, as the one cell it is painted as.
    G().SetOptions(G().Options() | ui::goVertLine | ui::goHorzLine);
    // Merges columns 2 to 3 and rows 2 to 3, the same area that is then selected. The block's
    // rectangle has to reach the right edge of the former cell (3, 3), which is checked before its
    // outline is compared.
    G().MergeCells(2, 2, 2, 2);
    G().SetSelection({2, 2, 3, 3});
    const ui::TRect m = r(2, 2);
    ASSERT_EQ(m.Right, br.Right);
    EXPECT_EQ(lines(2, 2), seg(m.Left, m.Bottom, m.Left, m.Top - 1) +
                               seg(m.Right - 1, m.Bottom, m.Right - 1, m.Top - 1) +
                               seg(m.Left - 1, m.Top, m.Right - 1, m.Top) +
                               seg(m.Left - 1, m.Bottom, m.Right - 1, m.Bottom));
}

// A block whose base column is hidden shows from its first shown column, and that cell paints the
// block: handing the paint to the base's displayed column came back to the same cell until the
// stack overflowed. The block paints once, over its shown columns, with the base's text.
TEST(MergedBlockPaint, ABlockWhoseBaseColumnIsHiddenPaintsFromItsFirstShownColumn) {
    // Runs for a block of one row and for one of two, since both have the hidden base column but
    // only the second also spans rows.
    for (const int spanRows : {1, 2}) {
        SCOPED_TRACE(spanRows);
        TGridOnForm<TPaintGrid> host(400, 200);
        TPaintGrid& g = *host.G;
        // Nothing may be selected here, because the check further down takes any pixel that is not
        // the grid colour for text.
        g.SetSelection({-1, -1, -1, -1});
        g.SetCellEx(2, 2, QStringLiteral("WWWW"));
        g.MergeCells(2, 2, 3, spanRows);
        // The block covers columns 2 to 4 and its base is now hidden. Columns 3 and 4 move up to
        // places 2 and 3, so place 2 used below is the first shown column of the block, and its
        // width is 2 × 60 = 120.
        g.HideColumn(2);
        g.Repaint();
        const ui::TRect block = g.CellRect(2, 2);
        EXPECT_EQ(block.Width(), 2 * 60) << "the block spans its two shown columns";
        bool inked = false;
        // Stays 2 pixels inside the block so that grid lines and borders are not counted as text.
        for (int y = block.Top + 2; y < block.Bottom - 2; ++y)
            for (int x = block.Left + 2; x < block.Right - 2; ++x) inked = inked || host.At(x, y) != kGrid;
        EXPECT_TRUE(inked) << "the base's text is not painted in the block";
    }
}

// Each look writer repaints a shown grid by itself: after the writer and the pending messages the
// surface is what a full repaint gives, and it differs from the picture before.
TEST(LookWriters, EachSelectionAndLookWriterRepaintsTheShownGrid) {
    // Prepare makes the state in which the written property can be seen, and Write changes the
    // property itself. They are kept apart so the picture taken between them shows the effect of
    // the writer alone.
    struct TCase {
        const char* Name;
        std::function<void(TPaintGrid&)> Prepare, Write;
    };
    const auto nothing = [](TPaintGrid&) {};
    const std::vector<TCase> cases = {
        {"SelectionColor", nothing, [](TPaintGrid& g) { g.SetSelectionColor(0x00C000); }},
        {"SelectionColorTo", nothing, [](TPaintGrid& g) { g.SetSelectionColorTo(0x0000FF); }},
        {"SelectionMirrorColor", [](TPaintGrid& g) { g.SetSelectionColorTo(0x0000FF); },
         [](TPaintGrid& g) {
             // Mirror colours are written as a pair, and the preparation has already set the end
             // colour of the selection gradient.
             g.SetSelectionMirrorColor(0x00FFFF);
             g.SetSelectionMirrorColorTo(0xFF00FF);
         }},
        {"SelectionTextColor", nothing, [](TPaintGrid& g) { g.SetSelectionTextColor(0x0000FF); }},
        // Mixing shows on a selected cell with a colour of its own.
        {"SelectionColorMixer", [](TPaintGrid& g) { g.SetColors(2, 2, 0x00FF00); },
         [](TPaintGrid& g) { g.SetSelectionColorMixer(true); }},
        {"SelectionRectangle", nothing, [](TPaintGrid& g) { g.SetSelectionRectangle(true); }},
        {"SelectionResizer", [](TPaintGrid& g) { g.SetSelectionRectangle(true); },
         [](TPaintGrid& g) { g.SetSelectionResizer(true); }},
        {"ShowSelection", nothing, [](TPaintGrid& g) { g.SetShowSelection(false); }},
        // Single lines: a wrapping text keeps to the top.
        {"VAlignment",
         [](TPaintGrid& g) {
             g.SetWordWrap(false);
             // Row 4 is made 60 high so the text has room to move down. At the usual height a
             // change of vertical alignment could be hard to tell apart.
             g.SetRowHeights(4, 60);
         },
         [](TPaintGrid& g) { g.SetVAlignment(vtaBottom); }},
        {"Flat", nothing, [](TPaintGrid& g) { g.SetFlat(true); }},
    };
    // Reads the 300 by 180 pixels at the top left of the host's surface, which is enough for the
    // cells that hold text and the selection.
    const auto picture = [](const TGridOnForm<TPaintGrid>& host) {
        std::vector<TColor> pixels;
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 300; ++x) pixels.push_back(host.At(x, y));
        return pixels;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGridOnForm<TPaintGrid> host(400, 200);
        TPaintGrid& g = *host.G;
        g.SetLook(glListView);  // fixed cells with a 3-D frame unless Flat
        g.HideFocusRect = true;
        g.SelectionRectangleColor = 0x0000FF;
        g.SetDefaultRowHeight(30);
        for (int r = 1; r < 5; ++r)
            for (int col = 1; col < 4; ++col) g.SetCellEx(col, r, QStringLiteral("Wm"));
        g.SetSelection({1, 1, 3, 3});
        c.Prepare(g);
        // A full repaint settles everything the setup and preparation changed, so the first
        // picture is not itself out of date.
        g.Repaint();
        const std::vector<TColor> before = picture(host);
        c.Write(g);
        // Lets the repaint requested by the writer happen. The picture taken next must equal the
        // one after a forced repaint, or the writer left part of the grid stale, and must differ
        // from the first, or the case would pass without showing anything.
        ui::ProcessMessages();
        const std::vector<TColor> after = picture(host);
        g.Repaint();
        EXPECT_TRUE(after == picture(host)) << "the writer left the picture stale";
        EXPECT_FALSE(after == before) << "the writer changed nothing on the screen";
    }
}

TEST_F(PipelineFixture, ACentredSortedHeaderMovesItsText10PixelsRight) {
    G().SetCells(2, 0, QStringLiteral("Wm"));
    G().GetCellProperties(2, 0)->SetAlignment(ui::taCenter);
    G().SortSettings().SetShow(true);
    // Draws the header with the given sort column and returns the first number in the text call,
    // its left position. If no text call is found it reports a failure with the log and returns 0.
    const auto textLeft = [&](int sortColumn) {
        G().SortSettings().Column = sortColumn;
        ui::TRecordingCanvas canvas(400, 200);
        QStringList log;
        canvas.SetLog(&log);
        // Passes the whole cell rectangle and the fixed flag, unlike the Draw helper, which
        // shrinks the rectangle and passes no state.
        G().DrawGridCell(canvas, 2, 0, G().CellRect(2, 0), ui::gdFixed);
        static const QRegularExpression number(QStringLiteral("-?\\d+"));
        for (const QString& call : log)
            if ((call.startsWith(QLatin1String("DrawText")) || call.startsWith(QLatin1String("TextRect"))) &&
                call.endsWith(QLatin1String("Wm")))
                return number.match(call).captured(0).toInt();
        ADD_FAILURE() << log.join(u'\n').toStdString();
        return 0;
    };
    // Sorting by column 3 leaves header 2 without a glyph but with the same text and centring, so
    // it gives the position to compare with.
    EXPECT_EQ(textLeft(2), textLeft(3) + 10);
}

TEST_F(PipelineFixture, TheOutlineSurroundsTheSelectionOnScreenWithTheResizerAtItsCorner) {
    constexpr TColor kOutline = 0x0000FF;
    G().SetSelectionRectangle(true);
    G().SelectionRectangleColor = kOutline;
    G().SetSelectionResizer(true);
    G().HideFocusRect = true;  // the focus frame would invert every other pixel of the corner
    G().SetSelection({2, 2, 3, 3});
    G().Repaint();
    const ui::TRect a = G().CellRect(2, 2), b = G().CellRect(3, 3);
    auto outlined = [&](int x, int y) { return Host.At(x, y) == kOutline; };
    // Across the middle of the selection: outline pixels only at its left and right edges.
    const int midY = a.Bottom - 5, midX = a.Right - 5;
    std::vector<int> xs, ys;
    // Starts and ends 5 pixels outside the selection, so an outline drawn too far out is found as
    // well, not just one drawn inside.
    for (int x = a.Left - 5; x < b.Right + 5; ++x)
        if (outlined(x, midY)) xs.push_back(x);
    for (int y = a.Top - 5; y < b.Bottom - 5; ++y)
        if (outlined(midX, y)) ys.push_back(y);
    ASSERT_FALSE(xs.empty());
    ASSERT_FALSE(ys.empty());
    // One pixel of tolerance is allowed for where an edge starts. The counts limit the thickness:
    // two vertical edges of 2 pixels make at most 4 hits, and the top edge alone at most 2.
    EXPECT_LE(std::abs(xs.front() - a.Left), 1);
    EXPECT_LE(std::abs(xs.back() - (b.Right - 2)), 1);
    EXPECT_LE(xs.size(), 4u);
    EXPECT_LE(std::abs(ys.front() - a.Top), 1);
    EXPECT_LE(ys.size(), 2u);  // the bottom edge lies below the scanned range
    // Checks that the edges have no gaps, above all where one cell's part meets the next. The
    // second pixel of the 2 wide line is followed, and the ends are left out because the corners
    // belong to two edges.
    for (int x = a.Left + 2; x < b.Right - 3; ++x) EXPECT_TRUE(outlined(x, a.Top + 1)) << x;
    for (int y = a.Top + 2; y < b.Bottom - 5; ++y) EXPECT_TRUE(outlined(a.Left + 1, y)) << y;
    // The resizer fills the selection's bottom right corner.
    const ui::TRect inner = b.Inflate(-1, -1);
    // The resizer is expected as a solid 4 by 4 square in the outline colour at the inner corner
    // of cell (3, 3).
    for (int y = inner.Bottom - 4; y < inner.Bottom; ++y)
        for (int x = inner.Right - 4; x < inner.Right; ++x) EXPECT_TRUE(outlined(x, y)) << x << "," << y;
    // This point is two pixels left of the square, in its top row, so a resizer drawn too wide is
    // caught.
    EXPECT_FALSE(outlined(inner.Right - 6, inner.Bottom - 4));  // only there
}

// ---- formatted values -------------------------------------------------------------------------

TEST_F(VisualFixture, FormattedCellValues) {
    struct TCase {
        const char* Text;
        const char* Format;
        bool Event;
        const char* Shown;
    };
    // The number in the text goes through the format given by the event, so "%d" rounds 12.7 to
    // 13. A format that does not suit the single number, such as "%s" or "%d %d", leaves the
    // stored text as it was.
    const TCase cases[] = {
        {"3.14159", "%.2f", false, "3.14159"},  // no event: the text as stored
        {"3.14159", "%.2f", true, "3.14"},
        {"12.7", "%d", true, "13"},
        {"12.5", "%d", true, "12"},    // halves to even
        {"12.7", "%s", true, "12.7"},  // Format raises: the text stays
        {"12.7", "%d %d", true, "12.7"},
        {"abc", "%.2f", true, "abc"},  // no number: the event is not asked
    };
    ui::TFormatSettingsScope scope;
    rtl::FormatSettings fs = ui::AppFormatSettings();
    // Fixes the separators, so that "3.14159" is read as a number and written with a point
    // whatever the machine's regional settings are.
    fs.DecimalSeparator = u'.';
    fs.ThousandSeparator = u',';
    ui::SetAppFormatSettings(fs);
    for (const TCase& c : cases) {
        int asked = 0;
        // The handler holds references to this round's counter and case, which end with the round.
        // It is therefore removed before the cell is written or read again.
        G().OnGetFloatFormat = nullptr;
        if (c.Event)
            G().OnGetFloatFormat = [&](ui::TComponent*, int, int, bool&, QString& f) {
                ++asked;
                f = QString::fromUtf8(c.Format);
            };
        G().SetCellEx(2, 2, QString::fromUtf8(c.Text));
        EXPECT_EQ(G().GetFormattedCell(2, 2), QString::fromUtf8(c.Shown)) << c.Text << " " << c.Format;
        if (QString::fromUtf8(c.Text) == QStringLiteral("abc")) {
            EXPECT_EQ(asked, 0);
        }
    }
}

// ---- number colours and progress appearance -----------------------------------------------------

TEST(NumberColours, ChangeNotificationsAndCopies) {
    // Writing a colour fires the change event once, and writing the same colour again is silent,
    // so the count stays at 1. Copying takes over the colours of the nested number settings too.
    TAutoColor a;
    int changes = 0;
    a.OnChange = [&](ui::TPersistent*) { ++changes; };
    EXPECT_FALSE(a.HasColors());
    a.NegativeNumber().SetTextColor(ui::clRed);
    EXPECT_TRUE(a.HasColors());
    EXPECT_EQ(changes, 1);
    a.NegativeNumber().SetTextColor(ui::clRed);
    EXPECT_EQ(changes, 1);
    TAutoColor b;
    b.Assign(&a);
    EXPECT_EQ(b.NegativeNumber().TextColor(), ui::clRed);

    TGridProgressAppearance p, q;
    int pChanges = 0;
    p.OnChange = [&](ui::TPersistent*) { ++pChanges; };
    EXPECT_EQ(p.Level1Perc(), 70);
    EXPECT_EQ(p.CompleteColor(), 0x0000FFu);
    // 70 is the value the object starts with, as checked just before, so this write changes
    // nothing and must not notify.
    p.SetLevel1Perc(70);
    EXPECT_EQ(pChanges, 0);
    p.Assign(&q);  // fires even when nothing differs
    EXPECT_EQ(pChanges, 1);
    q.SetSteps(5);
    p.Assign(&q);
    EXPECT_EQ(p.Steps(), 5);
}

}  // namespace
}  // namespace grid

namespace grid {
namespace {

TEST_F(VisualFixture, ColumnFilterEntriesAndSavedTexts) {
    // The list is built from the column's own texts, and with sorting off the entries keep the
    // order of the rows, which the expected list relies on.
    G().FilterDropDownAuto = true;
    G().FilterDropDown().Sorted = false;
    G().SetRowCount(6);
    const char* texts[] = {"b", "a", "", "a", "x \"y\""};
    // Six rows with one fixed leave rows 1 to 5 for the five texts, and the second "a" is there to
    // show that a repeated text gives one entry.
    for (int r = 1; r <= 5; ++r) G().SetCellEx(2, r, QString::fromUtf8(texts[r - 1]));
    G().SetCellEx(2, 3, QStringLiteral("   "));  // blanks only: the empty entry
    EXPECT_TRUE(G().GetColumnFilter(2, false));
    // After the entry for all rows come the distinct texts in row order. The blank cell becomes an
    // equals sign with an empty quoted text. A text with quotes becomes its plain form, an equals
    // sign and a quoted form with each inner quote doubled, so x "y" gives x "y"="x ""y""".
    EXPECT_EQ(G().FilterList(),
              (QStringList{QStringLiteral("(All)"), QStringLiteral("b"), QStringLiteral("a"),
                           QStringLiteral("=\"\""), QStringLiteral("x \"y\"=\"x \"\"y\"\"\"")}));
    int asked = 0;
    G().OnGetColumnFilter = [&](ui::TComponent*, int column, QStringList& list) {
        ++asked;
        EXPECT_EQ(column, 2);
        list.clear();
    };
    // The handler receives the list and may replace it. Emptying it makes GetColumnFilter answer
    // false, so the caller knows there is nothing to show.
    EXPECT_FALSE(G().GetColumnFilter(2, false));
    EXPECT_EQ(asked, 1);

    G().SetCellEx(3, 1, QStringLiteral("<b>bold</b>"));
    EXPECT_EQ(G().SaveCell(3, 1), QStringLiteral("<b>bold</b>"));
    // Changes only how the text is saved: the cell still holds the markup, and the saved form
    // drops the tags.
    G().SaveWithHTML = false;
    EXPECT_EQ(G().SaveCell(3, 1), QStringLiteral("bold"));
    // Rich text is saved as its plain words. Just the start is compared, so what the paragraph
    // mark turns into is left open.
    G().SetCellEx(3, 2, QStringLiteral("{\\rtf1\\ansi plain words\\par}"));
    EXPECT_TRUE(G().SaveCell(3, 2).startsWith(QStringLiteral("plain words")));
    // The load event can change a text on its way in, and the cell then holds the changed one,
    // here in capitals.
    G().OnLoadCell = [](ui::TComponent*, int, int, QString& v) { v = v.toUpper(); };
    G().LoadCell(3, 3, QStringLiteral("loaded"));
    EXPECT_EQ(G().Cells(3, 3), QStringLiteral("LOADED"));
}

}  // namespace
}  // namespace grid
