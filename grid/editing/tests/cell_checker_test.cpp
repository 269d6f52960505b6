// The cell checker: the base checks nothing, a run stops on a checker's cancel and still ends,
// and the grid and its checker forget each other when either goes.
#include <QStringList>
#include <memory>

#include "grid/core/cell_checker.h"
#include "grid/editing/tests/grid_fixture.h"
#include "platform/ui/dialogs.h"

namespace editingtest {
namespace {

using namespace grid;

class CellChecker : public GridEditFixture {};

TEST_F(CellChecker, TheBaseChangesNothing) {
    ZOzeVuzuroVizeCheck checker(nullptr);
    EXPECT_FALSE(checker.GotoCell || checker.AutoCorrect || checker.AutoMarkError || checker.UseCorrect ||
                 checker.UseMarkError);
    EXPECT_EQ(checker.LastResult, ui::mrOk);
    // Both flags are switched on so that the run may go through the base Correct and MarkError;
    // left at false, unchanged cells would say nothing about those two methods.
    checker.UseCorrect = true;
    checker.UseMarkError = true;
    g->SetCells(2, 2, QStringLiteral("<e>x</e>y"));
    g->SetCellChecker(&checker);
    // A leftover cancel is planted so that the expectation after the call shows Correct itself
    // setting LastResult back to mrOk.
    checker.LastResult = ui::mrCancel;
    EXPECT_EQ(checker.Correct(1, 1, QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(checker.LastResult, ui::mrOk);
    EXPECT_TRUE(g->CheckGrid(false)) << "no cell changed";
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("1:1"));
    EXPECT_EQ(g->Cells(2, 2), QStringLiteral("xy")) << "the check takes old marks away";
    EXPECT_EQ(checker.LastResult, ui::mrOk);
    g->SetCellChecker(nullptr);
}

// Writes each call to Log in the order it arrives and changes the text visibly, so a test can read
// both the sequence and the effect. A cancel travels through LastResult, not through the returned
// text.
class TCancellingChecker : public ZOzeVuzuroVizeCheck {
public:
    using ZOzeVuzuroVizeCheck::ZOzeVuzuroVizeCheck;
    QString Correct(int col, int row, const QString& s) override {
        Log << QStringLiteral("correct %1,%2").arg(col).arg(row);
        // LastResult is set on every call, so a cancel from one cell does not carry over to the
        // next. The default -1, -1 matches no cell and cancels nothing.
        LastResult = col == CancelCol && row == CancelRow ? ui::mrCancel : ui::mrOk;
        return s + QStringLiteral("!");
    }
    QString MarkError(int col, int row, const QString& s) override {
        Log << QStringLiteral("mark %1,%2 %3").arg(col).arg(row).arg(s);
        return QStringLiteral("<e>") + s + QStringLiteral("</e>");
    }
    void StartCheck() override { Log << QStringLiteral("start"); }
    void StopCheck() override { Log << QStringLiteral("stop"); }
    QStringList Log;
    int CancelCol = -1, CancelRow = -1;
};

TEST_F(CellChecker, CancelFromCorrectStopsAfterThatCell) {
    TCancellingChecker checker(nullptr);
    checker.UseCorrect = true;
    checker.CancelCol = 2;
    checker.CancelRow = 1;
    g->SetCellChecker(&checker);
    // The range is walked row by row: 1,1 and then 2,1, where the cancel comes. Cell 3,1 and all
    // of row 2 are not asked for.
    EXPECT_FALSE(g->CheckCells(1, 1, 3, 2));
    EXPECT_EQ(checker.Log, (QStringList{QStringLiteral("start"), QStringLiteral("correct 1,1"),
                                        QStringLiteral("correct 2,1"), QStringLiteral("stop")}));
    // The text returned together with the cancel is still stored, so 2:1 becomes 2:1! before the
    // run ends.
    EXPECT_EQ(g->Cells(2, 1), QStringLiteral("2:1!"));
    EXPECT_EQ(g->Cells(3, 1), QStringLiteral("3:1"));
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("1:2"));
    g->SetCellChecker(nullptr);
}

TEST_F(CellChecker, TheCorrectedTextIsMarked) {
    TCancellingChecker checker(nullptr);
    checker.UseCorrect = true;
    checker.UseMarkError = true;
    g->SetCellChecker(&checker);
    EXPECT_FALSE(g->CheckCell(1, 1));
    // Correct runs first and MarkError receives its result, so the mark encloses the added
    // exclamation mark.
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("<e>1:1!</e>"));
    g->SetCellChecker(nullptr);
}

TEST_F(CellChecker, GridAndCheckerForgetEachOther) {
    auto checker = std::make_unique<ZOzeVuzuroVizeCheck>(nullptr);
    g->SetCellChecker(checker.get());
    EXPECT_EQ(checker->Grid(), g);
    ZOzeVuzuroVizeCheck other(nullptr);
    g->SetCellChecker(&other);
    EXPECT_EQ(checker->Grid(), nullptr) << "the replaced checker is let go";
    EXPECT_EQ(other.Grid(), g);
    g->SetCellChecker(checker.get());
    // The checker dies while the grid still uses it. The grid's pointer has to be cleared by that,
    // or CheckGrid below would call a destroyed object.
    checker.reset();
    EXPECT_EQ(g->CellChecker(), nullptr);
    EXPECT_TRUE(g->CheckGrid(false));

    g->SetCellChecker(&other);
    form.reset();  // frees the grid
    // The form took the grid with it, so g would dangle from here on.
    g = nullptr;
    EXPECT_EQ(other.Grid(), nullptr);
}

}  // namespace
}  // namespace editingtest
