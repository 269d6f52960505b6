// The pre-edit snapshot and validation: unchanged values, accepted and refused ones, merged
// cells, the one-shot token, the checker's place, undo, modified marks and exceptions.
#include <QStringList>
#include <stdexcept>

#include "grid/core/undo_redo.h"
#include "grid/editing/tests/grid_fixture.h"
#include "platform/ui/tool_tip.h"

namespace editingtest {
namespace {

using namespace grid;

class Validation : public GridEditFixture {
protected:
    void SetUp() override {
        GridEditFixture::SetUp();
        g->SetFixedCols(1);
        g->SetFixedRows(1);
        g->ShowModified().Enabled = true;
        g->OnCellValidate = [this](ui::TComponent*, int col, int row, QString& value, bool& valid) {
            log << QStringLiteral("validate %1,%2 %3").arg(col).arg(row).arg(value);
            if (refuse) valid = false;
            if (!replacement.isEmpty()) value = replacement;
        };
        undo = new TZvGridUndoRedo(form.get());
        g->SetUndoRedo(undo);
    }
    // The text editor open on (col, row) with its snapshot taken.
    void Edit(int col, int row) {
        GoTo(col, row);
        g->ShowInplaceEdit();
        ASSERT_TRUE(TextEditorShown());
        ASSERT_TRUE(g->FEditing);
    }

    QStringList log;
    bool refuse = false;
    QString replacement;
    TZvGridUndoRedo* undo = nullptr;
};

TEST_F(Validation, UnchangedValueLeavesNoTrace) {
    Edit(2, 2);
    EXPECT_TRUE(g->ValidateCell(QStringLiteral("2:2")));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(g->GridModified());
    EXPECT_EQ(g->ModifiedRowCount(), 0);
    EXPECT_EQ(undo->Count(), 0);
    EXPECT_FALSE(g->FEditing || g->FValidating);

    g->AlwaysValidate = true;
    Edit(2, 2);
    EXPECT_TRUE(g->ValidateCell(QStringLiteral("2:2")));
    EXPECT_EQ(log, QStringList{QStringLiteral("validate 2,2 2:2")});
    EXPECT_FALSE(g->GridModified()) << "AlwaysValidate asks, but nothing changed";
}

TEST_F(Validation, AcceptedValueIsStoredMarkedAndUndoable) {
    g->HideColumn(1);  // displayed column 2 is real column 3
    int changes = 0;
    ui::TRect changed;
    g->OnCellsChanged = [&](ui::TComponent*, const ui::TRect& r) {
        ++changes;
        changed = r;
    };
    Edit(2, 3);
    EXPECT_TRUE(g->ValidateCell(QStringLiteral("new")));
    EXPECT_EQ(log, QStringList{QStringLiteral("validate 3,3 new")}) << "the real column";
    EXPECT_EQ(g->Cells(3, 3), QStringLiteral("new"));
    EXPECT_TRUE(g->GridModified());
    EXPECT_TRUE(g->GetRowModified(3));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(changed, (ui::TRect{3, 3, 3, 3}));
    EXPECT_EQ(g->FNewCellText, QStringLiteral("new"));
    EXPECT_EQ(g->FOldCellText, QStringLiteral("new")) << "a fresh snapshot";
    ASSERT_EQ(undo->Count(), 1);
    undo->Undo();
    EXPECT_EQ(g->Cells(3, 3), QStringLiteral("3:3"));
    undo->Redo();
    EXPECT_EQ(g->Cells(3, 3), QStringLiteral("new"));
}

// A refused value: with a replacement the cell keeps it, otherwise it gets the snapshot back; the
// cursor returns to the snapshot cell, the editor opens there again and the modified state stays
// as it was.
TEST_F(Validation, RefusedValuesReopenOnTheSnapshotCell) {
    struct Case {
        const char* replacement;
        const char* cell;
    };
    for (const Case& c : {Case{"", "2:2"}, Case{"fixed", "fixed"}}) {
        SCOPED_TRACE(c.replacement);
        refuse = true;
        replacement = QString::fromLatin1(c.replacement);
        g->FModified = false;
        Edit(3, 3);
        g->StoreOldCell(2, 2);  // the edit began on (2, 2); the cursor has moved on since
        g->FModified = true;
        EXPECT_FALSE(g->ValidateCell(QStringLiteral("bad")));
        EXPECT_EQ(g->Col(), 2);
        EXPECT_EQ(g->Row(), 2);
        EXPECT_EQ(g->Cells(2, 2), QString::fromLatin1(c.cell));
        EXPECT_TRUE(TextEditorShown());
        EXPECT_EQ(g->InplaceEditor()->Text(), QString::fromLatin1(c.cell));
        EXPECT_TRUE(g->FEditing) << "the edit goes on";
        EXPECT_FALSE(g->FValidating);
        EXPECT_FALSE(g->FLastValidation);
        EXPECT_FALSE(g->FModified) << "the snapshot's modified state";
        EXPECT_FALSE(g->GridModified());
        EXPECT_FALSE(g->GetRowModified(2));
        EXPECT_EQ(undo->Count(), 0);
        EXPECT_EQ(log, QStringList{QStringLiteral("validate 2,2 bad")});
        g->FEditing = false;
        g->HideInplaceEdit();
        g->SetCells(2, 2, QStringLiteral("2:2"));
        log.clear();
    }
}

TEST_F(Validation, RefusalShowsTheBalloonWhenItHasAText) {
    refuse = true;
    Edit(2, 2);
    EXPECT_FALSE(g->ValidateCell(QStringLiteral("bad")));
    EXPECT_TRUE(!ui::EditBalloonWindow() || !ui::EditBalloonWindow()->Visible()) << "no texts, no balloon";
    g->InvalidEntryTitle = QStringLiteral("Wrong");
    g->InvalidEntryText = QStringLiteral("Try again");
    g->InplaceEditor()->SetText(QStringLiteral("bad"));
    EXPECT_FALSE(g->ValidateCell(QStringLiteral("bad")));
    ASSERT_NE(ui::EditBalloonWindow(), nullptr);
    EXPECT_TRUE(ui::EditBalloonWindow()->Visible());
}

// An edit opened on a covered cell is the block's edit: it validates, writes and undoes the base
// cell, and the covered cell's own text stays as it was.
TEST_F(Validation, AnEditOnACoveredCellIsTheBasesEdit) {
    g->MergeCells(2, 2, 2, 2);
    const QString covered = g->GetGridCell(3, 3), base = g->GetGridCell(2, 2);
    g->FEditing = true;
    g->StoreOldCell(3, 3);  // a covered cell of the block
    EXPECT_TRUE(g->ValidateCell(QStringLiteral("m")));
    EXPECT_EQ(log, QStringList{QStringLiteral("validate 2,2 m")});
    EXPECT_EQ(g->GetGridCell(3, 3), covered);
    EXPECT_EQ(g->GetGridCell(2, 2), QStringLiteral("m"));
    undo->Undo();
    EXPECT_EQ(g->GetGridCell(3, 3), covered);
    EXPECT_EQ(g->GetGridCell(2, 2), base);
}

// A block whose base column is hidden shows the base's text from its first shown column, a
// covered cell: an edit there compares with, validates, writes and undoes the base's text, and
// leaves the covered cell's own text (unseen under the block) as it was.
TEST_F(Validation, AnEditWhereABlockShowsItsHiddenBaseIsTheBasesEdit) {
    g->MergeCells(2, 2, 3, 2);
    g->HideColumn(2);  // displayed column 2 is real column 3
    Edit(2, 2);
    EXPECT_EQ(g->InplaceEditor()->Text(), QStringLiteral("2:2"));
    EXPECT_TRUE(g->ValidateCell(QStringLiteral("2:2")));
    EXPECT_TRUE(log.isEmpty()) << "the base's text, unchanged";
    EXPECT_EQ(undo->Count(), 0);
    EXPECT_FALSE(g->GridModified());
    g->HideInplaceEdit();

    Edit(2, 2);
    EXPECT_TRUE(g->ValidateCell(QStringLiteral("m")));
    EXPECT_EQ(log, QStringList{QStringLiteral("validate 2,2 m")}) << "the base's real column";
    // Real columns 2 (the base) to 4.
    const auto texts = [this] {
        return QStringList{g->Cells(2, 2), g->Cells(3, 2), g->Cells(4, 2)}.join(' ').toStdString();
    };
    EXPECT_EQ(texts(), "m 3:2 4:2");
    ASSERT_EQ(undo->Count(), 1);
    undo->Undo();
    EXPECT_EQ(texts(), "2:2 3:2 4:2");
    undo->Redo();
    EXPECT_EQ(texts(), "m 3:2 4:2");
}

TEST_F(Validation, ASecondValidationAnswersAtOnce) {
    refuse = true;
    g->FEditing = true;
    g->StoreOldCell(2, 2);
    EXPECT_FALSE(g->ValidateCell(QStringLiteral("x")));
    g->FEditing = false;
    EXPECT_TRUE(g->ValidateCell(QStringLiteral("y")));
    EXPECT_EQ(log.size(), 1);
}

class TRecordingChecker : public ZOzeVuzuroVizeCheck {
public:
    TRecordingChecker(QStringList& log) : ZOzeVuzuroVizeCheck(nullptr), FLog(log) {}
    QString MarkError(int col, int row, const QString& s) override {
        FLog << QStringLiteral("mark %1,%2 %3").arg(col).arg(row).arg(s);
        return s.startsWith(u'<') ? s : QStringLiteral("<e>") + s + QStringLiteral("</e>");
    }
    QString Correct(int, int, const QString& s) override {
        FLog << QStringLiteral("correct %1").arg(s);
        return s.toUpper();
    }

private:
    QStringList& FLog;
};

TEST_F(Validation, CheckerMarksThenCorrectsBeforeTheApplication) {
    TRecordingChecker checker(log);
    checker.AutoMarkError = true;
    checker.AutoCorrect = true;
    g->SetCellChecker(&checker);
    Edit(2, 2);
    EXPECT_TRUE(g->ValidateCell(QStringLiteral("word")));
    EXPECT_EQ(log, (QStringList{QStringLiteral("mark 2,2 word"), QStringLiteral("correct <e>word</e>"),
                                QStringLiteral("validate 2,2 <E>WORD</E>"),
                                QStringLiteral("mark 2,2 <E>WORD</E>")}));
    EXPECT_EQ(g->Cells(2, 2), QStringLiteral("<E>WORD</E>"));
    g->SetCellChecker(nullptr);
}

// An exception from the application's handler leaves the validation state and the options as
// they were, with a fresh snapshot, and reaches the caller.
TEST_F(Validation, ARaisingHandlerRestoresTheState) {
    g->Navigation().AdvanceOnEnter = true;
    g->OnCellValidate = [this](ui::TComponent*, int, int, QString&, bool&) {
        EXPECT_FALSE(g->Navigation().AdvanceOnEnter) << "off while validating";
        EXPECT_TRUE(g->FValidating);
        throw std::runtime_error("handler failed");
    };
    GoTo(3, 3);
    g->FEditing = true;
    g->StoreOldCell(2, 2);
    EXPECT_THROW(g->ValidateCell(QStringLiteral("x")), std::runtime_error);
    EXPECT_FALSE(g->FValidating);
    EXPECT_FALSE(g->FEditing);
    EXPECT_TRUE(g->Navigation().AdvanceOnEnter);
    EXPECT_EQ(g->FOldCol, 3);
    EXPECT_EQ(g->FOldRow, 3);
    EXPECT_EQ(g->FOldCellText, QStringLiteral("3:3"));
}

// Both validations mark the edited row by its real index when rows above it are hidden.
TEST_F(Validation, ModifiedMarkGoesToTheRealRow) {
    g->OnCellValidateWide = [](ui::TComponent*, int, int, QString&, bool&) {};
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide);
        g->UnHideRowsAll();
        g->ClearModifiedRows();
        g->HideRow(2);  // displayed row 3 is real row 4
        g->FEditing = true;
        g->StoreOldCell(2, 3);
        const QString value = wide ? QStringLiteral("wide") : QStringLiteral("plain");
        EXPECT_TRUE(wide ? g->ValidateCellWide(value) : g->ValidateCell(value));
        EXPECT_TRUE(g->GetRowModified(4));
        EXPECT_FALSE(g->GetRowModified(3));
        EXPECT_EQ(g->Cells(2, 3), value);
    }
}

TEST_F(Validation, WideRefusalKeepsTheSnapshot) {
    g->OnCellValidateWide = [](ui::TComponent*, int, int, QString&, bool& valid) { valid = false; };
    Edit(2, 2);
    EXPECT_FALSE(g->ValidateCellWide(QStringLiteral("x")));
    EXPECT_EQ(g->Cells(2, 2), QStringLiteral("2:2"));
    EXPECT_FALSE(g->GridModified());
    EXPECT_FALSE(g->GetRowModified(2));
    EXPECT_TRUE(TextEditorShown());
    EXPECT_FALSE(g->FValidating);
}

TEST_F(Validation, ClickTakesTheSnapshot) {
    GoTo(1, 1);
    g->MoveColRow(3, 4, true, false);
    g->FEntered = true;
    const ui::TRect cell = g->CellRect(3, 4);
    uitest::MouseDown(g, cell.Left + 5, cell.Top + 5);
    uitest::MouseUp(g, cell.Left + 5, cell.Top + 5);
    EXPECT_FALSE(g->FEntered);
    EXPECT_EQ(g->FOldCol, g->Col());
    EXPECT_EQ(g->FOldRow, g->Row());
    EXPECT_EQ(g->FOldCellText, g->Cells(g->Col(), g->Row()));
}

}  // namespace
}  // namespace editingtest
