// The search bar: its place in the grid's life cycle, its layout and texts, the search buttons
// following the typed text, its events and painting; the grid's room for it when scrolling and
// selecting, and the highlight of matches in the cell texts.
#include <gtest/gtest.h>

#include <QWidget>

#include "grid/core/search_panel.h"
#include "grid/core/string_grid.h"
#include "platform/ui/testing/harness.h"

namespace grid {
namespace {

class TPanelGrid : public ZOzeVuzuroVize {
public:
    using ZOzeVuzuroVize::SelectCell;
    using ZOzeVuzuroVize::ZOzeVuzuroVize;
    int ForwardClicks = 0;
    void SearchForwardClick() override { ++ForwardClicks; }
};

// A grid on a shown form whose window is made after `prepare` ran (the bar takes its texts and
// visibility then).
struct TSearchHost {
    explicit TSearchHost(const std::function<void(TPanelGrid&)>& prepare = {}, bool visible = true)
        : Form(uitest::NewForm(0, 0, 600, 300)) {
        G = new TPanelGrid(Form);
        G->SearchFooter().SetVisible(visible);
        if (prepare) prepare(*G);
        G->SetParent(Form);
        G->SetBounds(0, 0, 560, 250);  // wide enough for the whole bar
    }
    ~TSearchHost() { delete Form; }
    TSearchPanel& P() const { return *G->SearchPanel(); }
    ui::TForm* Form;
    TPanelGrid* G;
};

TEST(SearchPanel, TheGridMakesTheBarAndTheArrowsAndFreesThem) {
    auto g = std::make_unique<ZOzeVuzuroVize>(nullptr);
    TSearchPanel* p = g->SearchPanel();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Owner(), g.get());
    EXPECT_EQ(p->Grid(), g.get());
    EXPECT_EQ(p->Align(), ui::alBottom);
    EXPECT_EQ(p->Height(), 0);
    EXPECT_EQ(p->BorderWidth(), 0);
    EXPECT_EQ(g->SearchFooterHeight(), 0);
    for (const TArrowDirection d : {arrUp, arrDown, arrLeft, arrRight}) {
        ASSERT_NE(g->ArrowWindow(d), nullptr);
        EXPECT_EQ(g->ArrowWindow(d)->Dir(), d);
        EXPECT_EQ(g->ArrowWindow(d)->Parent(), g.get());
        EXPECT_FALSE(g->ArrowWindow(d)->Visible());
    }
    g->SearchFooter().SetVisible(true);
    EXPECT_EQ(g->SearchFooterHeight(), 32);
    g.reset();  // the sanitizer build checks that nothing is freed twice or left
}

TEST(SearchPanel, TheWindowLaysTheBarOutWithTheFootersTexts) {
    int created = 0;
    TSearchHost h([&](TPanelGrid& g) {
        g.SearchFooter().SetFindNextCaption(QStringLiteral("Next"));
        g.SearchFooter().SetHintFindNext(QStringLiteral("Find next occurrence"));
        g.SearchFooter().SetMatchCaseCaption(QStringLiteral("Match case"));
        g.OnCreatedSearchFooter = [&](ui::TComponent* sender) {
            EXPECT_EQ(sender, &g);
            ++created;
        };
    });
    EXPECT_EQ(created, 1);
    TSearchPanel& p = h.P();
    EXPECT_EQ(p.Parent(), h.G);
    EXPECT_TRUE(p.Visible());
    EXPECT_EQ(p.Height(), 32);
    EXPECT_EQ(p.EditControl()->BoundsRect(), ui::Bounds(25, 6, 110, p.EditControl()->Height()));
    EXPECT_EQ(p.ForwardButton()->BoundsRect(), ui::Bounds(140, 5, 90, 23));
    EXPECT_EQ(p.BackwardButton()->BoundsRect(), ui::Bounds(235, 5, 90, 23));
    EXPECT_EQ(p.ExitButton()->BoundsRect(), ui::Bounds(5, 7, 14, 14));
    EXPECT_EQ(p.HiliteButton()->BoundsRect(), ui::Bounds(330, 5, 90, 23));
    EXPECT_EQ(p.MatchCase()->Left(), 425);
    EXPECT_EQ(p.MatchCase()->Top(), 8);
    EXPECT_EQ(p.ForwardButton()->Caption(), "Next");
    EXPECT_EQ(p.MatchCase()->Caption(), "Match case");
    EXPECT_EQ(p.HiliteButton()->Style(), tasCheck);
    // A footer made for a grid read from a resource has no hint texts: those buttons show none.
    EXPECT_TRUE(p.ForwardButton()->ShowHint());
    EXPECT_FALSE(p.BackwardButton()->ShowHint());
    EXPECT_FALSE(p.ExitButton()->ShowHint());
    EXPECT_TRUE(p.ExitButton()->Caption().isEmpty());
    for (TZvGridButton* b : {p.ForwardButton(), p.BackwardButton(), p.HiliteButton()})
        EXPECT_FALSE(b->Enabled());
}

TEST(SearchPanel, WithoutTheHighlightButtonTheMatchCaseBoxMovesTo330) {
    TSearchHost h([](TPanelGrid& g) { g.SearchPanel()->HiliteButton()->SetVisible(false); });
    EXPECT_EQ(h.P().MatchCase()->Left(), 330);
}

TEST(SearchPanel, AHiddenFooterLeavesTheBarHiddenAndFlat) {
    TSearchHost h({}, false);
    EXPECT_FALSE(h.P().Visible());
    EXPECT_EQ(h.P().Height(), 0);
    EXPECT_EQ(h.G->SearchPanelRoom(), 0);
}

TEST(SearchPanel, TypingEnablesTheSearchButtonsAndDeletingDisablesThem) {
    TSearchHost h;
    TSearchPanel& p = h.P();
    int changes = 0;
    p.OnEditChange = [&](ui::TControl* sender) {
        EXPECT_EQ(sender, &p);
        ++changes;
    };
    p.EditControl()->SetFocus();
    uitest::PressKey(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(p.EditControl()->Text(), "a");
    for (TZvGridButton* b : {p.ForwardButton(), p.BackwardButton(), p.HiliteButton()})
        EXPECT_TRUE(b->Enabled());
    EXPECT_TRUE(p.ExitButton()->Enabled());
    uitest::PressKey(Qt::Key_Backspace);
    EXPECT_TRUE(p.EditControl()->Text().isEmpty());
    for (TZvGridButton* b : {p.ForwardButton(), p.BackwardButton(), p.HiliteButton()})
        EXPECT_FALSE(b->Enabled());
    EXPECT_EQ(changes, 2);
}

// The grid's accelerators reach the bar's own buttons: "Find &next" answers Alt+N only while its
// button is enabled, that is once text is typed.
TEST(SearchPanel, TheFindNextAcceleratorWaitsForTypedText) {
    TSearchHost h([](TPanelGrid& g) { g.SearchFooter().SetFindNextCaption(QStringLiteral("Find &next")); });
    TSearchPanel& p = h.P();
    EXPECT_EQ(h.G->SearchPanelPart(ZOzeVuzuroVize::spForwardButton), p.ForwardButton());
    EXPECT_EQ(h.G->SearchPanelPart(ZOzeVuzuroVize::spEdit), p.EditControl());
    EXPECT_EQ(h.G->Perform(ui::CM_DIALOGCHAR, u'n', 0), 0);
    p.EditControl()->SetFocus();
    uitest::PressKey(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(h.G->Perform(ui::CM_DIALOGCHAR, u'n', 0), 1);
    EXPECT_EQ(h.G->ForwardClicks, 1);
}

TEST(SearchPanel, EnterAndTheButtonsReportThroughTheEvents) {
    TSearchHost h;
    TSearchPanel& p = h.P();
    QStringList log;
    p.OnForwardClick = [&](ui::TControl*) { log << "forward"; };
    p.OnBackwardClick = [&](ui::TControl*) { log << "backward"; };
    p.OnExitClick = [&](ui::TControl*) { log << "exit"; };
    p.OnHighLightClick = [&](ui::TControl*) { log << "highlight"; };
    p.OnMatchCaseClick = [&](ui::TControl*) { log << "match case"; };
    p.EditControl()->SetFocus();
    uitest::PressKey(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    uitest::PressKey(Qt::Key_Return);
    uitest::PressKey(Qt::Key_Return, Qt::ControlModifier);
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{
             p.ForwardButton(), p.BackwardButton(), p.ExitButton(), p.HiliteButton(), p.MatchCase()}) {
        uitest::MouseDown(c, 3, 3);
        uitest::MouseUp(c, 3, 3);
    }
    EXPECT_EQ(log,
              (QStringList{"forward", "backward", "forward", "backward", "exit", "highlight", "match case"}));
    EXPECT_TRUE(p.HiliteButton()->Down()) << "the highlight button is a toggle";
    EXPECT_TRUE(p.MatchCase()->Checked());
}

TEST(SearchPanel, PaintsItsColourOrGradientUnderALineInTheGridLineColour) {
    // The bar takes its colours from SearchFooter; without a second colour it is plain.
    TSearchHost h([](TPanelGrid& g) {
        g.SetGridLineColor(0x0000C0);
        g.SearchFooter().SetColorTo(ui::clNone);
    });
    TSearchPanel& p = h.P();
    p.SetColor(0x00E0E0);
    p.Repaint();
    EXPECT_EQ(p.SurfacePixel(22, 0), 0x0000C0u);
    EXPECT_EQ(p.SurfacePixel(22, 16), 0x00E0E0u);
    EXPECT_EQ(p.SurfacePixel(22, 30), 0x00E0E0u);
    // 32 bands from the colour at the top to ColorTo at the bottom.
    p.SetColorTo(0xE00000);
    p.Repaint();
    EXPECT_EQ(p.SurfacePixel(22, 0), 0x0000C0u);
    const auto blue = [&](int y) { return static_cast<int>(p.SurfacePixel(22, y) >> 16); };
    const auto red = [&](int y) { return static_cast<int>(p.SurfacePixel(22, y) & 0xFF); };
    EXPECT_LT(blue(1), 0x10);
    EXPECT_GT(red(1), 0xD0);
    EXPECT_GT(blue(31), 0xD0);
    EXPECT_LT(red(31), 0x10);
    for (int y = 2; y < 32; ++y) EXPECT_GE(blue(y), blue(y - 1));
}

// Pixels of text in a part of a window's surface: darker than the bar's light colours and not the
// blue of the glyphs.
int TextPixels(const ui::TWinControl& c, const ui::TRect& r) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
            const ui::TColor p = c.SurfacePixel(x, y);
            const int red = static_cast<int>(p & 0xFF), green = static_cast<int>((p >> 8) & 0xFF),
                      blue = static_cast<int>((p >> 16) & 0xFF);
            if (red + green + blue < 3 * 170 && blue - red < 40) ++n;
        }
    return n;
}

// The captions are the footer's texts: a grid made in code has none until its program sets them
// (a bare bar shows each glyph at its button's corner); set, they show beside the glyphs, greyed
// while the buttons wait for text, and beside the match-case box.
TEST(SearchPanel, TheFootersCaptionsShowOnTheButtonsAndBesideTheMatchCaseBox) {
    for (const bool captions : {false, true}) {
        SCOPED_TRACE(captions);
        TSearchHost h([&](TPanelGrid& g) {
            if (!captions) return;
            g.SearchFooter().SetFindNextCaption(QStringLiteral("Find &next"));
            g.SearchFooter().SetFindPrevCaption(QStringLiteral("Find &previous"));
            g.SearchFooter().SetHighLightCaption(QStringLiteral("Highlight"));
            g.SearchFooter().SetMatchCaseCaption(QStringLiteral("Match case"));
        });
        TSearchPanel& p = h.P();
        // The caption's room on each button: past the glyph's place (x + 26) to the button's edge.
        const auto captionPixels = [&](TZvGridButton* b) {
            return TextPixels(p, ui::Rect(b->Left() + 26, b->Top() + 3, b->Left() + b->Width() - 3,
                                          b->Top() + b->Height() - 3));
        };
        const auto boxPixels = [&] {
            TZvCheckBox& box = *p.MatchCase();
            return TextPixels(box,
                              ui::Rect(box.BoxRect().Right + 2, 0, box.ClientWidth(), box.ClientHeight()));
        };
        ui::ProcessMessages();
        p.Repaint();
        for (TZvGridButton* b : {p.ForwardButton(), p.BackwardButton(), p.HiliteButton()}) {
            if (captions)
                EXPECT_GE(captionPixels(b), 30) << b->Caption().toStdString() << " (greyed)";
            else
                EXPECT_EQ(captionPixels(b), 0);
        }
        if (captions)
            EXPECT_GE(boxPixels(), 60);
        else
            EXPECT_EQ(boxPixels(), 0);
        if (!captions) continue;
        p.EditControl()->SetFocus();
        uitest::PressKey(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        ui::ProcessMessages();
        p.Repaint();
        for (TZvGridButton* b : {p.ForwardButton(), p.BackwardButton(), p.HiliteButton()})
            EXPECT_GE(captionPixels(b), 30) << b->Caption().toStdString() << " (enabled)";
    }
}

// The text box is as high as a bordered edit of its font (the bar's only part the pointer types
// into): a box of no height could be neither seen nor clicked.
TEST(SearchPanel, TheTextBoxHoldsALineOfItsFontInsideTheBar) {
    TSearchHost h;
    TSearchPanel& p = h.P();
    ui::TMeasuringCanvas measure;
    measure.Font.Assign(p.EditControl()->Font());
    const int line = measure.TextMetrics().Height;
    EXPECT_EQ(p.EditControl()->BoundsRect(), ui::Bounds(25, 6, 110, line + 8));
    EXPECT_LE(p.EditControl()->Top() + p.EditControl()->Height(), p.Height());
    ui::ProcessMessages();
    // The window system finds the box under a point in its middle.
    EXPECT_EQ(p.Widget()->childAt(QPoint(80, 6 + (line + 8) / 2)), p.EditControl()->Widget());
}

TEST(SearchPanel, MovesKeepTheTargetAboveTheBar) {
    // 20 rows of 22 pixels, a fixed row, 246 pixels of client height: ten rows show under the
    // fixed row; the bar's 32 pixels leave room to 216.
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        TSearchHost h({}, shown);
        TPanelGrid& g = *h.G;
        g.SetRowCount(20);
        ASSERT_EQ(g.ClientHeight(), 246);
        ASSERT_EQ(g.TopRow(), 1);
        // Row 9's bottom lies at 220: under the bar only when the bar shows.
        EXPECT_TRUE(g.SelectCell(1, 9));
        EXPECT_EQ(g.TopRow(), shown ? 2 : 1);
        // At TopRow 10 the last row lies partly under the bar; the bar's room lengthens the grid's
        // range, so the walk brings it out (eight rows of 22 pixels above the bar: TopRow 12).
        g.SetTopRow(10);
        EXPECT_TRUE(g.SelectCell(1, 19));
        EXPECT_EQ(g.TopRow(), shown ? 12 : 10);
        if (shown) {
            EXPECT_LE(g.CellRect(1, 19).Bottom, g.ClientHeight() - 32 + 2);
        }
    }
}

TEST(SearchPanel, TheFloatingFooterAboveTheBarKeepsItsTargetClearOfBoth) {
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        TSearchHost h(
            [](TPanelGrid& g) {
                g.FloatingFooter().SetFooterStyle(fsColumnPreview);
                g.FloatingFooter().SetVisible(true);
            },
            shown);
        TPanelGrid& g = *h.G;
        g.SetRowCount(20);
        g.FloatingFooter().SetHeight(31);
        const int footer = g.FooterPanel()->Height();
        ASSERT_EQ(footer, 30);
        // The first row whose bottom lies below the footer's limit once the bar's room (its height
        // + 2) counts, but above it without the bar.
        const int top = g.TopRow();
        const int withBar = g.ClientHeight() - footer + 2 - 34;
        int row = top;
        while (g.CellRect(1, row).Bottom <= withBar) ++row;
        ASSERT_LE(g.CellRect(1, row).Bottom, g.ClientHeight() - footer + 2);
        EXPECT_TRUE(g.SelectCell(1, row));
        EXPECT_EQ(g.TopRow(), shown ? top + 1 : top);
    }
}

TEST(SearchPanel, TheLastRowAboveTheBarAndBringingItOut) {
    TSearchHost h;
    TPanelGrid& g = *h.G;
    g.SetRowCount(5);  // the last row's bottom at 110
    EXPECT_TRUE(g.LastRowAboveSearchPanel());
    g.SetRowCount(20);
    g.SetTopRow(10);  // the last row's bottom at 242, under the bar
    EXPECT_FALSE(g.LastRowAboveSearchPanel());
    g.SetTopRow(5);
    g.AdjustTopRowForSearchPanel();
    EXPECT_EQ(g.TopRow(), 12) << "the bar's room lets the last row come out above it";
    EXPECT_TRUE(g.LastRowAboveSearchPanel());
    g.SearchFooter().SetVisible(false);
    g.SetRowCount(5);
    EXPECT_FALSE(g.LastRowAboveSearchPanel());
    g.SetRowCount(20);
    g.SetTopRow(5);
    g.AdjustTopRowForSearchPanel();
    EXPECT_EQ(g.TopRow(), 5) << "no bar, nothing to make room for";
}

TEST(SearchPanel, MatchesAreHighlightedWhileTheButtonIsDownOrAlways) {
    TSearchHost h;
    TPanelGrid& g = *h.G;
    TSearchPanel& p = h.P();
    struct TCase {
        const char* Name;
        bool Down, Always, FullCell, MatchCase;
        int SearchColumn, Col, Row;
        QString Search, Text, Expected;
    };
    const QString text = QStringLiteral("Wheat and WHEAT");
    const TCase cases[] = {
        {"button down", true, false, false, false, -1, 1, 1, "wheat", text,
         "<HI>Wheat</HI> and <HI>WHEAT</HI>"},
        {"always", false, true, false, false, -1, 2, 3, "wheat", text, "<HI>Wheat</HI> and <HI>WHEAT</HI>"},
        {"neither", false, false, false, false, -1, 1, 1, "wheat", text, text},
        {"no search text", true, false, false, false, -1, 1, 1, "", text, text},
        {"match case", true, false, false, true, -1, 1, 1, "WHEAT", text, "Wheat and <HI>WHEAT</HI>"},
        {"whole cell: part", true, false, true, false, -1, 1, 1, "wheat", text, text},
        {"whole cell: all", true, false, true, false, -1, 1, 1, "wheat", "wheat", "<HI>wheat</HI>"},
        {"fixed row", true, false, false, false, -1, 1, 0, "wheat", text, text},
        {"fixed column", true, false, false, false, -1, 0, 1, "wheat", text, text},
        {"search column", true, false, false, false, 2, 2, 1, "wheat", "wheat", "<HI>wheat</HI>"},
        {"other column", true, false, false, false, 2, 1, 1, "wheat", text, text},
        {"the search column may be fixed", true, false, false, false, 0, 0, 1, "wheat", "wheat",
         "<HI>wheat</HI>"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        p.HiliteButton()->SetDown(c.Down);
        g.SearchFooter().AlwaysHighLight = c.Always;
        g.SearchFooter().HighLight = c.FullCell ? hFullCell : hMatchingText;
        g.SearchFooter().SearchColumn = c.SearchColumn;
        p.MatchCase()->SetChecked(c.MatchCase);
        p.EditControl()->SetText(c.Search);
        EXPECT_EQ(g.SearchHighlightText(c.Col, c.Row, c.Text), c.Expected);
    }
}

TEST(SearchPanel, TheCellPainterShowsTheHighlight) {
    TSearchHost h;
    TPanelGrid& g = *h.G;
    g.SetCells(1, 1, QStringLiteral("oats"));
    g.SetCells(1, 2, QStringLiteral("barley"));
    h.P().EditControl()->SetText(QStringLiteral("oat"));
    g.Repaint();
    const QImage oats = g.Surface().copy(g.CellRect(1, 1).ToQRect());
    const QImage barley = g.Surface().copy(g.CellRect(1, 2).ToQRect());
    g.SearchFooter().AlwaysHighLight = true;
    g.Repaint();
    EXPECT_NE(g.Surface().copy(g.CellRect(1, 1).ToQRect()), oats) << "the match is marked";
    EXPECT_EQ(g.Surface().copy(g.CellRect(1, 2).ToQRect()), barley) << "a cell without a match is not";
}

TEST(SearchPanel, AssignCopiesTheSearchFooter) {
    ZOzeVuzuroVize source(nullptr), target(nullptr);
    source.SearchFooter().SetVisible(true);
    source.SearchFooter().SetColor(0x123456);
    source.SearchFooter().SearchColumn = 3;
    target.Assign(&source);
    EXPECT_TRUE(target.SearchFooter().Visible());
    EXPECT_EQ(target.SearchFooter().Color(), 0x123456u);
    EXPECT_EQ(target.SearchFooter().SearchColumn, 3);
}

}  // namespace
}  // namespace grid
