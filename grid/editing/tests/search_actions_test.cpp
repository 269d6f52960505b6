// The search bar at work: typing searches at once (the box red while nothing matches), the
// find-next and find-previous buttons step through the matches of the real search column, closing
// tells the application first, and a multi-condition search goes on row after row.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "grid/core/search_footer.h"
#include "grid/core/search_panel.h"
#include "grid/core/string_grid.h"
#include "platform/ui/application.h"
#include "platform/ui/forms.h"
#include "platform/ui/testing/harness.h"

namespace {

using namespace grid;

struct TAction {
    QString Value;
    int Col, Row;
    TSearchAction Action;
};

// 5 x 8 cells of 60 x 20 (one fixed row and column), texts "c:r", with the search bar shown.
class SearchActionsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        GridUnitStartup();
        form.reset(uitest::NewForm(50, 50, 460, 320));
        g = new ZOzeVuzuroVize(form.get());
        g->SetParent(form.get());
        g->SetBounds(0, 0, 440, 300);
        g->SetDefaultColWidth(60);
        g->SetDefaultRowHeight(20);
        g->SetColCount(5);
        g->SetRowCount(8);
        g->SetFixedRows(1);
        g->SetFixedCols(1);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 5; ++c) g->SetCells(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
        g->SearchFooter().SetVisible(true);
        g->OnSearchFooterAction = [this](ui::TComponent*, const QString& value, int col, int row,
                                         TSearchAction action) {
            actions.push_back({value, col, row, action});
        };
        g->SetFocus();
        uitest::Flush();
    }
    void TearDown() override {
        if (ui::ActiveForm()) ui::ActivateForm(nullptr);
        form.reset();
        uitest::Flush();
    }
    TSearchPanel& Panel() { return *g->SearchPanel(); }
    TRetEdit& Edit() { return *Panel().EditControl(); }
    // Types into the bar's box, which takes the focus first.
    void Type(const QString& text) {
        if (!Edit().Focused()) Edit().SetFocus();
        for (QChar ch : text)
            uitest::PressKey(Qt::Key_A + (ch.toUpper().unicode() - u'A'), Qt::NoModifier, QString(ch));
        uitest::Flush();
    }
    void Backspace(int times) {
        for (int i = 0; i < times; ++i)
            uitest::PressKey(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
        uitest::Flush();
    }
    // A real click in the middle of one of the bar's buttons.
    void Click(ui::TControl* button) {
        const int x = button->Width() / 2, y = button->Height() / 2;
        uitest::MouseDown(button, x, y);
        uitest::MouseUp(button, x, y);
        uitest::Flush();
    }

    // What a click on the match-case box does: its state turns, then the bar tells the grid.
    void ToggleMatchCase() {
        Panel().MatchCase()->Toggle();
        Panel().OnMatchCaseClick(&Panel());
    }

    std::unique_ptr<ui::TForm> form;
    ZOzeVuzuroVize* g = nullptr;
    std::vector<TAction> actions;
};

TEST_F(SearchActionsFixture, TypingSearchesAtOnceAndTheBoxIsRedOnlyWhileNothingMatches) {
    g->SetCells(3, 5, QStringLiteral("gamma"));
    Type(QStringLiteral("gam"));
    ASSERT_FALSE(actions.empty());
    EXPECT_EQ(actions.back().Col, 3);
    EXPECT_EQ(actions.back().Row, 5);
    EXPECT_EQ(actions.back().Action, saFindFirst);
    EXPECT_EQ(g->Col(), 3);
    EXPECT_EQ(g->Row(), 5);
    EXPECT_TRUE(Edit().Focused()) << "the box keeps the focus while the grid moves to the match";
    EXPECT_EQ(Edit().Color(), ui::clWindow);

    Type(QStringLiteral("x"));  // "gamx" is nowhere
    EXPECT_EQ(actions.back().Col, -1);
    EXPECT_EQ(actions.back().Row, -1);
    EXPECT_EQ(Edit().Color(), ui::TColor{0x0000FF});

    Backspace(4);
    ASSERT_TRUE(Edit().Text().isEmpty());
    Type(QStringLiteral("qq"));
    EXPECT_EQ(Edit().Color(), ui::TColor{0x0000FF});
    Backspace(1);
    EXPECT_EQ(Edit().Color(), ui::TColor{0x0000FF}) << "\"q\" is nowhere either";
    Backspace(1);
    EXPECT_TRUE(Edit().Text().isEmpty());
    EXPECT_EQ(Edit().Color(), ui::clWindow) << "an emptied box is no longer red";
}

TEST_F(SearchActionsFixture, TypingSearchesNothingWhenRefusedOrWithoutAutoSearch) {
    g->SetCells(2, 2, QStringLiteral("zz"));
    QStringList told;
    g->OnSearchEditChange = [&](ui::TComponent*, const QString& value, bool& defaultSearch) {
        told << value;
        defaultSearch = false;
    };
    Type(QStringLiteral("q"));
    EXPECT_EQ(told, QStringList{QStringLiteral("q")});
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(Edit().Color(), ui::clWindow) << "a refused search leaves the box as it was";

    g->OnSearchEditChange = nullptr;
    g->SearchFooter().AutoSearch = false;
    Backspace(1);
    Type(QStringLiteral("zz"));
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(g->Row(), 1);
}

TEST_F(SearchActionsFixture, FindNextStepsThroughTheMatchesAndPastTheLastReportsNoCell) {
    g->SetCells(2, 3, QStringLiteral("apple"));
    g->SetCells(2, 6, QStringLiteral("apple pie"));
    Type(QStringLiteral("apple"));
    ASSERT_EQ(g->SearchCell, (ui::TPoint{2, 3}));

    Click(Panel().ForwardButton());
    EXPECT_EQ(g->SearchCell, (ui::TPoint{2, 6}));
    EXPECT_EQ(actions.back().Action, saFindNext);
    EXPECT_EQ(actions.back().Value, QStringLiteral("apple"));
    EXPECT_EQ(g->Row(), 6);

    Click(Panel().ForwardButton());
    EXPECT_EQ(g->SearchCell, (ui::TPoint{-1, -1}));
    EXPECT_EQ(actions.back().Action, saFindNext);
    EXPECT_EQ(actions.back().Col, -1);
    EXPECT_EQ(actions.back().Row, -1);
    EXPECT_EQ(g->Row(), 6) << "no match leaves the current cell where it was";

    // From the start over again, find previous comes from the bottom.
    Click(Panel().BackwardButton());
    EXPECT_EQ(g->SearchCell, (ui::TPoint{2, 6}));
    EXPECT_EQ(actions.back().Action, saFindPrevious);
}

TEST_F(SearchActionsFixture, WithoutAutoSearchAChangedTextStartsOver) {
    g->SearchFooter().AutoSearch = false;
    g->SetCells(1, 2, QStringLiteral("kiwi"));
    g->SetCells(1, 4, QStringLiteral("kiwi"));
    g->SetCells(3, 3, QStringLiteral("kit"));
    Type(QStringLiteral("kiwi"));
    EXPECT_TRUE(actions.empty()) << "without auto search typing searches nothing";
    Click(Panel().ForwardButton());
    Click(Panel().ForwardButton());
    EXPECT_EQ(g->SearchCell, (ui::TPoint{1, 4}));
    EXPECT_EQ(g->SearchFooter().LastSearch, QStringLiteral("kiwi"));

    Backspace(2);
    Click(Panel().ForwardButton());  // "ki" from the top again, not after row 4
    EXPECT_EQ(g->SearchCell, (ui::TPoint{1, 2}));
    EXPECT_EQ(g->SearchFooter().LastSearch, QStringLiteral("ki"));
}

// With a hidden column left of the search column, both buttons look in the column where the real
// search column shows, never in the shown column that has its number.
class SearchColumnButtons : public SearchActionsFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(SearchColumnButtons, SearchTheShownPlaceOfTheRealSearchColumn) {
    const bool backward = GetParam();
    g->SearchFooter().AutoSearch = false;
    g->SetCells(2, 4, QStringLiteral("pear"));  // real column 2
    g->SetCells(3, 2, QStringLiteral("pear"));  // real column 3, shown as column 2 below
    g->SetCells(3, 6, QStringLiteral("pear"));
    g->HideColumn(1);
    g->SearchFooter().SearchColumn = 2;
    Type(QStringLiteral("pear"));

    Click(backward ? Panel().BackwardButton() : Panel().ForwardButton());
    EXPECT_EQ(g->SearchCell, (ui::TPoint{1, 4}));
    EXPECT_EQ(g->DisplToRealCol(g->SearchCell.X), 2);
    EXPECT_EQ(actions.back().Action, backward ? saFindPrevious : saFindNext);

    Click(backward ? Panel().BackwardButton() : Panel().ForwardButton());
    EXPECT_EQ(g->SearchCell, (ui::TPoint{-1, -1})) << "the only match of the column was found";
}

INSTANTIATE_TEST_SUITE_P(FindNextAndPrevious, SearchColumnButtons, ::testing::Bool());

TEST_F(SearchActionsFixture, CloseTellsTheApplicationWhileTheBarStillShows) {
    std::vector<bool> visibleWhenTold;
    g->OnSearchFooterClose = [&](ui::TComponent*) { visibleWhenTold.push_back(g->SearchFooter().Visible()); };
    Click(Panel().ExitButton());
    EXPECT_EQ(visibleWhenTold, std::vector<bool>{true});
    EXPECT_FALSE(g->SearchFooter().Visible());
    EXPECT_FALSE(Panel().Visible());
}

TEST_F(SearchActionsFixture, MatchCaseReRunsTheSearchOnlyWhileHighlighting) {
    g->SetCells(4, 5, QStringLiteral("Plum"));
    g->SetCells(4, 6, QStringLiteral("plum"));
    g->SearchFooter().SetShowMatchCase(true);
    g->SearchFooter().SetShowHighLight(true);
    Type(QStringLiteral("plum"));
    ASSERT_EQ(g->SearchCell, (ui::TPoint{4, 5}));

    Click(Panel().HiliteButton());
    ASSERT_TRUE(Panel().HiliteButton()->Down());
    const std::size_t before = actions.size();
    ToggleMatchCase();
    ASSERT_TRUE(Panel().MatchCase()->Checked());
    ASSERT_EQ(actions.size(), before + 1);
    EXPECT_EQ(g->SearchCell, (ui::TPoint{4, 6})) << "the search follows the case setting";
    EXPECT_EQ(actions.back().Action, saFindFirst);

    Click(Panel().HiliteButton());
    ASSERT_FALSE(Panel().HiliteButton()->Down());
    ToggleMatchCase();
    EXPECT_FALSE(Panel().MatchCase()->Checked());
    EXPECT_EQ(actions.size(), before + 1) << "without highlighting the case box searches nothing";
}

TEST_F(SearchActionsFixture, FindMultiNextGoesOnUntilNoRowIsLeftAndStaysThere) {
    g->SetCells(2, 2, QStringLiteral("north"));
    g->SetCells(2, 5, QStringLiteral("northeast"));
    g->SetCells(0, 0, QStringLiteral("north"));  // a header never matches
    const int first = g->FindMulti({QStringLiteral("north")}, {2}, {stStartsWith}, {false}, false);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(g->FindMultiNext(), 5);
    EXPECT_EQ(g->SearchCell, (ui::TPoint{0, 5}));
    EXPECT_EQ(g->FindMultiNext(), -1);
    EXPECT_EQ(g->FindMultiNext(), -1);
    EXPECT_EQ(g->SearchCell, (ui::TPoint{0, 5}));

    // A multi search that found nothing goes on from the first data row, not from a header.
    g->SetCells(0, 0, QStringLiteral("south"));
    EXPECT_EQ(g->FindMulti({QStringLiteral("south")}, {0}, {stEqual}, {false}, false), -1);
    EXPECT_EQ(g->FindMultiNext(), -1);
}

}  // namespace
