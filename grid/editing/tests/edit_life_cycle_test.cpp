// The editing gate, the editor kinds opened through the adapter table, the write-back on close,
// the posted end-of-edit notification, the combo items and which cells may be edited.
#include <QStringList>
#include <stdexcept>
#include <vector>

#include "grid/core/html_hint.h"
#include "grid/editing/editor_kinds.h"
#include "grid/editing/tests/grid_fixture.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"

namespace editingtest {
namespace {

using namespace grid;

// The life cycle is told with the stand-in control of every kind: the real editors of the kinds
// are taken out of the table for each test and put back after it.
class EditLifeCycle : public GridEditFixture {
protected:
    void SetUp() override {
        GridEditFixture::SetUp();
        // No modifier held over from an earlier test: the editors read the keyboard's state.
        for (int vk : {ui::VK_SHIFT, ui::VK_CONTROL, ui::VK_MENU}) ui::SetKeyState(vk, false);
        for (int k = 0; k < kEditorKindCount; ++k)
            FSaved[k] = SetEditorAdapter(static_cast<TEditorType>(k), nullptr);
    }
    void TearDown() override {
        GridEditFixture::TearDown();
        for (int k = 0; k < kEditorKindCount; ++k) SetEditorAdapter(static_cast<TEditorType>(k), FSaved[k]);
    }

private:
    TEditorAdapter* FSaved[kEditorKindCount]{};
};

TEST_F(EditLifeCycle, NoneKeepsEveryEditorClosed) {
    g->OnGetEditorType = [](ui::TComponent*, int col, int, TEditorType& e) {
        if (col == 2) e = edNone;
    };
    GoTo(2, 2);
    g->ShowInplaceEdit();
    EXPECT_FALSE(g->EditMode);
    EXPECT_FALSE(TextEditorShown());
    EXPECT_FALSE(g->FEditing);
    GoTo(3, 2);  // the next column has the text editor
    g->ShowInplaceEdit();
    EXPECT_TRUE(g->EditMode);
    EXPECT_TRUE(TextEditorShown());
}

TEST_F(EditLifeCycle, ControlCellsOpenNothing) {
    g->AddCheckBox(1, 1, false, false);
    g->AddRadioButton(2, 1);
    g->AddButton(3, 1, 40, 16, QStringLiteral("b"), haCenter, vaCenter);
    for (int col : {1, 2, 3}) {
        SCOPED_TRACE(col);
        GoTo(col, 1);
        g->ShowInplaceEdit();    // refused before the framework is asked
        g->SetEditorMode(true);  // the gate refuses too
        EXPECT_FALSE(g->EditMode);
        EXPECT_FALSE(TextEditorShown());
        EXPECT_EQ(g->EditCtrl, nullptr);
    }
    // With AllowEditButtonCells a button cell is edited like any other.
    g->Navigation().AllowEditButtonCells = true;
    GoTo(3, 1);
    g->ShowInplaceEdit();
    EXPECT_TRUE(TextEditorShown());
}

// Every text kind opens the framework's editor on the cell text with the cell cached.
TEST_F(EditLifeCycle, TextKindsOpenTheFrameworkEditor) {
    for (TEditorType kind : {edNormal, edNumeric, edPositiveNumeric, edFloat, edCapital, edMixedCase,
                             edPassword, edLowerCase, edUpperCase, edValidChars, edPositiveFloat}) {
        SCOPED_TRACE(static_cast<int>(kind));
        UseKind(kind);
        GoTo(2, 3);
        g->ShowInplaceEdit();
        ASSERT_TRUE(TextEditorShown());
        EXPECT_EQ(g->InplaceEditor()->Text(), QStringLiteral("2:3"));
        EXPECT_EQ(g->CellCache(), QStringLiteral("2:3"));
        EXPECT_EQ(g->EditControl, kind);
        EXPECT_TRUE(g->EditMode && g->FEditing && g->FShowEditProcess);
        EXPECT_EQ(g->EditorControl(kind), nullptr);
        g->InplaceEditor()->SetText(QStringLiteral("typed"));
        g->HideInplaceEdit();
        EXPECT_FALSE(g->EditMode);
        EXPECT_FALSE(TextEditorShown());
        EXPECT_EQ(g->Cells(2, 3), QStringLiteral("typed"));
        g->SetCells(2, 3, QStringLiteral("2:3"));
    }
}

// Every control kind opens its control (the stand-in until its editor registers) on the edit
// text, focused, and writes back on close unless the kind stores nothing.
TEST_F(EditLifeCycle, ControlKindsOpenTheirControlAndWriteBack) {
    std::vector<TEditorType> kinds;
    for (int k = 0; k < kEditorKindCount; ++k)
        if (EditorKindInfo(static_cast<TEditorType>(k)).Class == ekControl)
            kinds.push_back(static_cast<TEditorType>(k));
    ASSERT_EQ(kinds.size(), 31u);  // 44 less the 11 text kinds, edNone and edDataCheckBox
    int props = 0;
    g->OnGetEditorProp = [&](ui::TComponent*, int, int, ui::TComponent*) { ++props; };
    for (TEditorType kind : kinds) {
        // The combo and the custom editor link have tests of their own (combo_editors_test,
        // edit_link_test).
        if (kind == edComboEdit || kind == edComboList || kind == edCustom) continue;
        SCOPED_TRACE(static_cast<int>(kind));
        UseKind(kind);
        GoTo(1, 2);
        props = 0;
        g->ShowInplaceEdit();
        EXPECT_EQ(props, kind == edCheckBox ? 0 : 1);
        auto* control = dynamic_cast<ui::TCustomEdit*>(g->EditorControl(kind));
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->Visible());
        EXPECT_TRUE(control->Focused());
        EXPECT_FALSE(TextEditorShown());
        EXPECT_EQ(control->Text(), QStringLiteral("1:2"));
        EXPECT_TRUE(g->EditMode && g->FEditing && g->EditActive());
        EXPECT_EQ(g->EditCtrl == control, kind != edCheckBox && kind != edDateTimeEdit);
        control->SetText(QStringLiteral("new"));
        g->HideInplaceEdit();
        EXPECT_FALSE(control->Visible());
        EXPECT_FALSE(g->EditMode || g->EditActive() || g->FBlockKill);
        const bool stores = kind != edCheckBox && kind != edButton;
        EXPECT_EQ(g->Cells(1, 2), stores ? QStringLiteral("new") : QStringLiteral("1:2"));
        g->SetCells(1, 2, QStringLiteral("1:2"));
        uitest::Flush();
    }
}

TEST_F(EditLifeCycle, DataCheckBoxMarksTheCellWithoutAControl) {
    UseKind(edDataCheckBox);
    GoTo(1, 1);
    g->ShowInplaceEdit();
    EXPECT_TRUE(g->EditMode);
    EXPECT_FALSE(TextEditorShown());
    EXPECT_EQ(g->EditorControl(edDataCheckBox), nullptr);
}

// Records the order in which the control is filled and receives characters.
class TRecordingAdapter : public TEditorAdapter {
public:
    class TRecordingEdit : public ui::TEdit {
    public:
        TRecordingEdit(ui::TComponent* owner, QStringList& log) : ui::TEdit(owner), FLog(log) {}

    protected:
        void WndProc(ui::TMessage& m) override {
            if (m.Msg == ui::WM_CHAR)
                FLog << QStringLiteral("char %1").arg(QChar(static_cast<char16_t>(m.WParam)));
            ui::TEdit::WndProc(m);
        }

    private:
        QStringList& FLog;
    };
    ui::TWinControl* CreateControl(ZOzeVuzuroVize& grid, TEditorType) override {
        auto* e = new TRecordingEdit(&grid, Log);
        e->SetVisible(false);
        e->SetParent(&grid);
        return e;
    }
    void Start(ZOzeVuzuroVize&, ui::TWinControl& c, TEditorType, int col, int row,
               const QString& text) override {
        Log << QStringLiteral("start %1,%2 %3").arg(col).arg(row).arg(text);
        static_cast<ui::TEdit&>(c).SetText(text);
    }
    void WriteBack(ZOzeVuzuroVize& grid, ui::TWinControl& c, TEditorType, int col, int row) override {
        Log << QStringLiteral("write %1,%2").arg(col).arg(row);
        grid.SetEditedCellText(col, row, static_cast<ui::TEdit&>(c).Text());
    }
    QStringList Log;
};

TEST_F(EditLifeCycle, TypedStartCharacterReachesTheControlAfterItsStartValue) {
    TRecordingAdapter adapter;
    ASSERT_EQ(SetEditorAdapter(edSpinEdit, &adapter), nullptr);
    UseKind(edSpinEdit);
    g->HideColumn(1);  // displayed column 2 is real column 3
    GoTo(2, 4);
    g->FStartEditChar = u'7';
    g->ShowInplaceEdit();
    EXPECT_EQ(g->FStartEditChar, 0);
    uitest::Flush();
    EXPECT_EQ(adapter.Log, (QStringList{QStringLiteral("start 2,4 3:4"), QStringLiteral("char 7")}));
    auto* control = static_cast<ui::TEdit*>(g->EditorControl(edSpinEdit));
    // The edit selects its text when it takes the focus, so its own key handling replaces it.
    EXPECT_EQ(control->Text(), QStringLiteral("7"));
    g->HideInplaceEdit();
    EXPECT_EQ(adapter.Log.last(), QStringLiteral("write 3,4"));
    EXPECT_EQ(g->Cells(3, 4), QStringLiteral("7"));
    EXPECT_EQ(g->Cells(2, 4), QStringLiteral("2:4")) << "the hidden column keeps its text";
    SetEditorAdapter(edSpinEdit, nullptr);
    uitest::Flush();
}

// The key that ends a control's edit is handled first; OnEditCellDone follows once, with the
// real column.
TEST_F(EditLifeCycle, EditCellDoneFollowsTheKeyOnceWithTheRealColumn) {
    QStringList log;
    g->OnEditingDone = [&](ui::TComponent*) { log << QStringLiteral("editing done"); };
    g->OnEditCellDone = [&](ui::TComponent*, int col, int row) {
        log << QStringLiteral("cell done %1,%2 at column %3").arg(col).arg(row).arg(g->Col());
    };
    g->SetOptions(g->Options() | ui::goTabs);
    g->HideColumn(1);
    UseKind(edEditBtn);
    GoTo(2, 3);
    g->ShowInplaceEdit();
    ui::TWinControl* control = g->EditorControl(edEditBtn);
    ASSERT_NE(control, nullptr);
    control->SetText(QStringLiteral("picked"));
    control->Perform(ui::WM_KEYDOWN, ui::VK_TAB, 0);
    EXPECT_EQ(log, QStringList{QStringLiteral("editing done")});
    EXPECT_EQ(g->Cells(3, 3), QStringLiteral("picked"));
    EXPECT_EQ(g->Col(), 3) << "Tab moved the cursor on the grid";
    // The edit-button editor leaves with goTabs by the grid's Tab navigation, in editing mode:
    // either the grid has the focus or the editor opened again on the new cell.
    EXPECT_TRUE(g->Focused() || (g->EditMode && control->Focused()));
    EXPECT_FALSE(g->FBlockFocus);
    EXPECT_FALSE(g->Navigation().AlwaysEdit);
    uitest::Flush();
    uitest::Flush();
    EXPECT_EQ(log,
              (QStringList{QStringLiteral("editing done"), QStringLiteral("cell done 3,3 at column 3")}));
}

TEST_F(EditLifeCycle, EditOnDblClickOnlyTakesEditingAwayAfterTheEdit) {
    g->MouseActions().SetEditOnDblClickOnly(true);
    UseKind(edEditBtn);
    GoTo(1, 1);
    g->SetOptions(g->Options() | ui::goEditing);
    g->ShowInplaceEdit();
    ASSERT_TRUE(g->EditMode);
    g->EditorControl(edEditBtn)->Perform(ui::WM_KEYDOWN, ui::VK_RETURN, 0);
    uitest::Flush();
    EXPECT_FALSE(g->Options() & ui::goEditing);
    EXPECT_FALSE(g->EditMode);
}

// A closed control holds the value of the cell it was last open on: closing again writes nothing.
TEST_F(EditLifeCycle, ASecondCloseWritesNothing) {
    for (TEditorType kind : {edSpinEdit, edComboEdit}) {
        SCOPED_TRACE(static_cast<int>(kind));
        UseKind(kind);
        GoTo(1, 1);
        g->ShowInplaceEdit();
        g->EditorControl(kind)->SetText(QStringLiteral("5"));
        g->HideInplaceEdit();
        EXPECT_EQ(g->Cells(1, 1), QStringLiteral("5"));
        GoTo(2, 2);
        g->HideCellEdit();
        EXPECT_EQ(g->Cells(2, 2), QStringLiteral("2:2"));
        EXPECT_EQ(g->Cells(1, 1), QStringLiteral("5"));
        uitest::Flush();
    }
}

TEST_F(EditLifeCycle, EscapeRestoresTheCachedText) {
    UseKind(edSpinEdit);
    GoTo(2, 2);
    g->ShowInplaceEdit();
    auto* control = static_cast<ui::TEdit*>(g->EditorControl(edSpinEdit));
    control->SetText(QStringLiteral("xx"));
    control->Perform(ui::WM_KEYDOWN, ui::VK_ESCAPE, 0);
    EXPECT_EQ(g->Cells(2, 2), QStringLiteral("2:2"));
    EXPECT_FALSE(g->EditMode);
}

TEST_F(EditLifeCycle, ValidatingKeepsTheGateShut) {
    GoTo(1, 1);
    g->FValidating = true;
    g->ShowInplaceEdit();
    EXPECT_FALSE(TextEditorShown());
    g->FValidating = false;
}

TEST_F(EditLifeCycle, EditableCells) {
    g->SetFixedRows(1);
    g->SetFixedCols(1);
    g->SetReadOnly(3, 3, true);
    g->MergeCells(1, 4, 2, 1);
    g->SetReadOnly(1, 4, true);
    struct Case {
        int col, row;
        bool editable;
    };
    for (const Case& c : {Case{2, 2, true}, Case{0, 2, false}, Case{2, 0, false}, Case{3, 3, false},
                          Case{2, 4, false} /* covered by a read-only base cell */}) {
        SCOPED_TRACE(testing::Message() << c.col << "," << c.row);
        EXPECT_EQ(g->IsEditable(c.col, c.row), c.editable);
    }
    g->OnCanEditCell = [](ui::TComponent*, int row, int col, bool& can) { can = !(col == 2 && row == 5); };
    EXPECT_FALSE(g->IsEditable(2, 5));
    EXPECT_TRUE(g->IsEditable(2, 6));
    g->SetOptions(g->Options() & ~ui::goEditing);
    EXPECT_FALSE(g->IsEditable(2, 6));
    g->MouseActions().RangeSelectAndEdit = true;
    EXPECT_TRUE(g->IsEditable(2, 6));
}

TEST_F(EditLifeCycle, ComboItems) {
    int props = 0;
    g->OnGetEditorProp = [&](ui::TComponent*, int, int, ui::TComponent*) {
        ++props;
        g->ClearComboString();
        g->AddComboString(QStringLiteral("red"));
        g->AddComboStringObject(QStringLiteral("green"), 7);
    };
    g->SetCells(1, 1, QStringLiteral("green"));
    EXPECT_EQ(g->GetComboIndex(1, 1), 1);
    EXPECT_EQ(g->ComboObject(1), 7u);
    for (int index : {-1, 2, 50}) {
        SCOPED_TRACE(index);
        g->SetComboIndex(1, 1, index);
        EXPECT_EQ(g->Cells(1, 1), QStringLiteral("green")) << "an index outside the list changes nothing";
    }
    g->SetComboIndex(1, 1, 0);
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("red"));
    EXPECT_EQ(props, 5);
    EXPECT_FALSE(g->RemoveComboString(QStringLiteral("blue")));
    EXPECT_FALSE(g->SetComboSelectionString(QStringLiteral("blue")));
    EXPECT_TRUE(g->SetComboSelectionString(QStringLiteral("green")));
    EXPECT_EQ(g->FComboIdx, 1);
    EXPECT_FALSE(g->FForceComboSel);
    g->SetComboSelection(0);
    EXPECT_TRUE(g->FForceComboSel);
    EXPECT_TRUE(g->RemoveComboString(QStringLiteral("red")));
    EXPECT_EQ(g->ComboItems(), QStringList{QStringLiteral("green")});
    EXPECT_EQ(g->ComboObject(0), 7u);
}

TEST_F(EditLifeCycle, EditorWantsTab) {
    EXPECT_FALSE(g->EditorWantsTab());
    g->OnCellValidate = [](ui::TComponent*, int, int, QString&, bool&) {};
    EXPECT_TRUE(g->EditorWantsTab());
    g->OnCellValidate = nullptr;
    g->SetOptions(g->Options() | ui::goTabs);
    EXPECT_TRUE(g->EditorWantsTab());
}

TEST_F(EditLifeCycle, TheShowMessageOpensTheEditor) {
    GoTo(2, 2);
    g->Perform(WM_GRIDEDITSHOW(), 0, 0);
    EXPECT_TRUE(TextEditorShown());
    EXPECT_NE(WM_GRIDEDITSHOW(), 0);
    EXPECT_EQ(WM_GRIDEDITSHOW(), ui::RegisterWindowMessage(QStringLiteral("GridEditShow")));
}

}  // namespace
}  // namespace editingtest

namespace editingtest {
namespace {

// The in-place rich editor closes the grid's editor when the focus moves to the grid, except
// while the grid moves the focus itself.
TEST_F(EditLifeCycle, RichEditorLosingTheFocusToTheGridClosesTheEditor) {
    for (bool gridMovesFocus : {false, true}) {
        SCOPED_TRACE(gridMovesFocus);
        grid::TZvRichEdit* rich = g->GetInplaceRichEdit();
        rich->SetBounds(10, 10, 100, 20);
        rich->Show();
        rich->SetFocus();
        ASSERT_TRUE(rich->Focused());
        g->EditMode = true;
        g->FBlockFocus = gridMovesFocus;
        g->SetFocus();
        EXPECT_EQ(g->EditMode, gridMovesFocus);
        g->FBlockFocus = false;
        g->EditMode = false;
    }
}

}  // namespace
}  // namespace editingtest

namespace editingtest {
namespace {

// An adapter whose write-back fails.
class TFailingAdapter : public TRecordingAdapter {
public:
    void WriteBack(ZOzeVuzuroVize&, ui::TWinControl&, TEditorType, int, int) override {
        throw std::runtime_error("write failed");
    }
};

// The guards a close and a key's end of an edit set are given back when the write-back raises.
TEST_F(EditLifeCycle, GuardsAreGivenBackWhenTheWriteBackRaises) {
    TFailingAdapter adapter;
    SetEditorAdapter(edSpinEdit, &adapter);
    UseKind(edSpinEdit);
    GoTo(1, 1);
    g->ShowInplaceEdit();
    EXPECT_THROW(g->HideInplaceEdit(), std::runtime_error);
    EXPECT_FALSE(g->FBlockKill);
    g->Navigation().AlwaysEdit = true;
    EXPECT_THROW(g->DoneInplaceEdit(ui::VK_RETURN, {}), std::runtime_error);
    EXPECT_FALSE(g->FBlockFocus);
    EXPECT_FALSE(g->FBlockKill);
    EXPECT_TRUE(g->Navigation().AlwaysEdit);
    SetEditorAdapter(edSpinEdit, nullptr);
    g->EditMode = false;
}

}  // namespace
}  // namespace editingtest
