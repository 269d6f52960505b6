// The grid's multi-column drop-down editor (edGridDropDown) and grid drop-down editor
// (edZvGridDropDown): the shared key protocol with the multi-column editor's Esc on an open list,
// the item each starts on, their making on first use, a refused Enter and a close without a
// change by the user.
#include <QStringList>

#include "grid/editing/editor_kinds.h"
#include "grid/editing/grid_picker_editors.h"
#include "grid/editing/tests/grid_fixture.h"
#include "platform/ui/keys.h"

namespace editingtest {
namespace {

using namespace grid;

const QStringList kFruits{QStringLiteral("Apple"), QStringLiteral("Apricot"), QStringLiteral("Banana")};

class GridPickerEditors : public GridEditFixture {
protected:
    void SetUp() override {
        GridEditFixture::SetUp();
        for (int vk : {ui::VK_SHIFT, ui::VK_CONTROL, ui::VK_MENU}) ui::SetKeyState(vk, false);
        g->OnCellValidate = [this](ui::TComponent*, int, int, QString& value, bool& valid) {
            ++validations;
            if (refuse) {
                valid = false;
                value = QStringLiteral("refused");
            }
        };
        // The lists are filled where a program fills them: in OnGetEditorProp, each opening.
        g->OnGetEditorProp = [this](ui::TComponent*, int, int, ui::TComponent*) {
            if (g->FEditGridPicker) {
                TGridGridDropDown& e = *g->FEditGridPicker;
                e.Items().Clear();
                for (const QString& f : kFruits) e.Items().Add().Text = QStringList{f, f.left(2)};
            }
            if (g->FEditZvGridPicker) {
                TGridZvGridDropDown& e = *g->FEditZvGridPicker;
                e.Items().Clear();
                for (const QString& f : kFruits) e.Items().Add().SetText({f, f.left(2)});
            }
        };
    }
    // Opens the editor of kind on (col, row) and answers it as the common drop-down.
    ui::TWinControl* Open(TEditorType kind, int col = 1, int row = 2) {
        UseKind(kind);
        GoTo(col, row);
        g->ShowInplaceEdit();
        return g->EditorControl(kind);
    }
    // The item index, the text and the pop-up of either editor.
    struct TView {
        ui::TWinControl* control;
        int itemIndex;
        QString text;
        bool droppedDown;
    };
    TView View(TEditorType kind) {
        if (kind == edGridDropDown) {
            TGridGridDropDown* e = g->FEditGridPicker;
            return {e, e->ItemIndex(), e->Text(), e->DroppedDown()};
        }
        TGridZvGridDropDown* e = g->FEditZvGridPicker;
        return {e, e->ItemIndex(), e->Text(), e->DroppedDown()};
    }
    void Choose(TEditorType kind, int index) {
        if (kind == edGridDropDown)
            g->FEditGridPicker->SetItemIndex(index);
        else
            g->FEditZvGridPicker->SetItemIndex(index);
    }
    void ShowList(TEditorType kind) {
        if (kind == edGridDropDown)
            g->FEditGridPicker->ShowDropDown();
        else
            g->FEditZvGridPicker->ShowDropDown();
        uitest::Flush();
    }
    static void Key(ui::TWinControl* c, std::uint16_t key) { c->Perform(ui::WM_KEYDOWN, key, 0); }
    void Reset() {
        g->HideInplaceEdit();
        g->SetCells(1, 2, QStringLiteral("Apple"));
        uitest::Flush();
    }

    int validations = 0;
    bool refuse = false;
};

// Enter, Up, Down and Tab store the chosen item's text and validate it once; Esc gives the cell's
// text back and stores nothing.
TEST_F(GridPickerEditors, SharedKeyProtocol) {
    struct Case {
        const char* name;
        std::uint16_t key;
        bool goTabs;
        int validations;
        const char* cell;
        bool open;
        int col, row;
    };
    const Case cases[] = {
        {"Enter stores, validates and ends", ui::VK_RETURN, false, 1, "Banana", false, 1, 2},
        {"Up stores, validates and moves up", ui::VK_UP, false, 1, "Banana", false, 1, 1},
        {"Down stores, validates and moves down", ui::VK_DOWN, false, 1, "Banana", false, 1, 3},
        {"Tab with goTabs stores and moves on", ui::VK_TAB, true, 1, "Banana", true, 2, 2},
        {"Esc restores the cell", ui::VK_ESCAPE, false, 0, "Apple", false, 1, 2},
    };
    g->SetCells(1, 2, QStringLiteral("Apple"));
    for (TEditorType kind : {edGridDropDown, edZvGridDropDown})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << kind << ": " << c.name);
            g->SetOptions(c.goTabs ? g->Options() | ui::goTabs : g->Options() & ~ui::goTabs);
            ui::TWinControl* e = Open(kind);
            ASSERT_NE(e, nullptr);
            ASSERT_TRUE(e->Focused());
            EXPECT_EQ(View(kind).itemIndex, 0);
            Choose(kind, 2);
            ASSERT_EQ(View(kind).text, QStringLiteral("Banana"));
            validations = 0;
            Key(e, c.key);
            uitest::Flush();
            EXPECT_EQ(validations, c.validations);
            EXPECT_EQ(g->Cells(1, 2), QString::fromLatin1(c.cell));
            EXPECT_EQ(e->Visible(), c.open);
            EXPECT_EQ(g->Col(), c.col);
            EXPECT_EQ(g->Row(), c.row);
            if (!c.open) {
                EXPECT_TRUE(g->Focused());
            }
            Reset();
        }
}

// Esc with the multi-column editor's list open closes the list and takes back the item chosen in
// it; the editor stays, and the next Esc restores the cell. The grid drop-down's Esc restores at
// once, as every wrapper's does.
TEST_F(GridPickerEditors, EscWithTheListOpen) {
    g->SetCells(1, 2, QStringLiteral("Apple"));
    ui::TWinControl* multi = Open(edGridDropDown);
    ShowList(edGridDropDown);
    ASSERT_TRUE(View(edGridDropDown).droppedDown);
    Choose(edGridDropDown, 2);
    Key(multi, ui::VK_ESCAPE);
    uitest::Flush();
    EXPECT_FALSE(View(edGridDropDown).droppedDown);
    EXPECT_TRUE(multi->Visible());
    EXPECT_EQ(View(edGridDropDown).itemIndex, 0);
    EXPECT_EQ(View(edGridDropDown).text, QStringLiteral("Apple"));
    EXPECT_TRUE(g->EditMode);
    Choose(edGridDropDown, 1);
    Key(multi, ui::VK_ESCAPE);
    uitest::Flush();
    EXPECT_FALSE(multi->Visible());
    EXPECT_FALSE(g->EditMode);
    EXPECT_EQ(View(edGridDropDown).text, QStringLiteral("Apple"));
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("Apple"));

    ui::TWinControl* zv = Open(edZvGridDropDown);
    ShowList(edZvGridDropDown);
    ASSERT_TRUE(View(edZvGridDropDown).droppedDown);
    Choose(edZvGridDropDown, 2);
    Key(zv, ui::VK_ESCAPE);
    uitest::Flush();
    EXPECT_FALSE(zv->Visible());
    EXPECT_FALSE(View(edZvGridDropDown).droppedDown);
    EXPECT_FALSE(g->EditMode);
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("Apple"));
}

// The item each editor starts on: the multi-column editor finds the cell's text exactly, the grid
// drop-down (with its items) by its lookup; an empty cell starts on the first item; the editor
// shows the cell's text either way.
TEST_F(GridPickerEditors, StartItem) {
    struct Case {
        TEditorType kind;
        const char* cell;
        int itemIndex;
    };
    for (const Case& c :
         {Case{edGridDropDown, "", 0}, Case{edGridDropDown, "Banana", 2}, Case{edGridDropDown, "Apricot", 1},
          Case{edGridDropDown, "Apr", -1}, Case{edZvGridDropDown, "", 0}, Case{edZvGridDropDown, "Banana", 2},
          Case{edZvGridDropDown, "Apr", 1}, Case{edZvGridDropDown, "apr", 1},
          Case{edZvGridDropDown, "Cherry", -1}}) {
        SCOPED_TRACE(testing::Message() << c.kind << " \"" << c.cell << "\"");
        g->SetCells(1, 2, QString::fromLatin1(c.cell));
        ASSERT_NE(Open(c.kind), nullptr);
        EXPECT_EQ(View(c.kind).itemIndex, c.itemIndex);
        EXPECT_EQ(View(c.kind).text, QString::fromLatin1(c.cell));
        g->HideInplaceEdit();
        EXPECT_EQ(g->Cells(1, 2), QString::fromLatin1(c.cell)) << "an unchanged editor writes nothing";
        uitest::Flush();
    }
    // The grid drop-down's header row stays whatever the program set; the program may turn the
    // editing of either edit off in OnGetEditorProp.
    g->ZvGridDropDown()->Grid()->SetFixedRowAlways(false);
    auto prop = g->OnGetEditorProp;
    g->OnGetEditorProp = [&](ui::TComponent* s, int col, int row, ui::TComponent* link) {
        prop(s, col, row, link);
        EXPECT_TRUE(g->ZvGridDropDown()->EditorEnabled());
        g->ZvGridDropDown()->SetEditorEnabled(false);
    };
    Open(edZvGridDropDown);
    EXPECT_TRUE(g->ZvGridDropDown()->Grid()->FixedRowAlways());
    EXPECT_FALSE(g->ZvGridDropDown()->EditorEnabled());
}

// Without UseItems the grid drop-down's rows are the program's: the start leaves the item alone.
TEST_F(GridPickerEditors, GridDropDownWithoutItemsKeepsItsRow) {
    TGridZvGridDropDown* e = g->ZvGridDropDown();
    e->UseItems = false;
    g->SetCells(1, 2, QStringLiteral("Banana"));
    Open(edZvGridDropDown);
    EXPECT_EQ(e->ItemIndex(), -1);
    EXPECT_EQ(e->Text(), QStringLiteral("Banana"));
}

// The first edit of each kind makes its control; later edits, on any cell, reuse it.
TEST_F(GridPickerEditors, FirstEditMakesTheControlLaterOnesReuseIt) {
    for (TEditorType kind : {edGridDropDown, edZvGridDropDown}) {
        SCOPED_TRACE(kind);
        const bool multi = kind == edGridDropDown;
        auto made = [&]() -> ui::TWinControl* {
            return multi ? static_cast<ui::TWinControl*>(g->FEditGridPicker) : g->FEditZvGridPicker;
        };
        EXPECT_EQ(made(), nullptr);
        ui::TWinControl* first = Open(kind);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first, made());
        EXPECT_EQ(first->Owner(), g);
        g->HideInplaceEdit();
        EXPECT_FALSE(first->Visible());
        EXPECT_EQ(Open(kind, 3, 4), first);
        EXPECT_EQ(multi ? static_cast<ui::TWinControl*>(g->GridDropDown()) : g->ZvGridDropDown(), first);
        g->HideInplaceEdit();
    }
}

// A refused Enter keeps the editor open on the text validation left, all of it selected, and the
// cursor on its cell.
TEST_F(GridPickerEditors, RefusedEnterKeepsTheEditorOnTheRefusedText) {
    refuse = true;
    for (TEditorType kind : {edGridDropDown, edZvGridDropDown}) {
        SCOPED_TRACE(kind);
        g->SetCells(1, 2, QStringLiteral("Apple"));
        auto* e = static_cast<ui::TCustomEdit*>(Open(kind));
        ASSERT_NE(e, nullptr);
        Choose(kind, 2);
        g->FNoAutoAdvance = false;
        Key(e, ui::VK_RETURN);
        uitest::Flush();
        EXPECT_TRUE(e->Visible());
        EXPECT_EQ(e->Text(), g->FNewCellText);
        EXPECT_EQ(e->Text(), QStringLiteral("refused"));
        EXPECT_EQ(e->SelStart(), 0);
        EXPECT_EQ(e->SelLength(), static_cast<int>(e->Text().size()));
        EXPECT_TRUE(g->FNoAutoAdvance);
        EXPECT_EQ(g->Col(), 1);
        EXPECT_EQ(g->Row(), 2);
        g->HideInplaceEdit();
    }
}

// The editors start from the cell's plain text: closed without a change by the user they write
// nothing, so the cell keeps its tags; a chosen item is written.
TEST_F(GridPickerEditors, AnUnchangedEditorWritesNothing) {
    const QString tagged = QStringLiteral("<b>Banana</b>");
    for (TEditorType kind : {edGridDropDown, edZvGridDropDown}) {
        SCOPED_TRACE(kind);
        g->SetCells(1, 2, tagged);
        ASSERT_NE(Open(kind), nullptr);
        EXPECT_EQ(View(kind).text, QStringLiteral("Banana"));
        EXPECT_EQ(View(kind).itemIndex, 2);
        g->HideInplaceEdit();
        EXPECT_EQ(g->Cells(1, 2), tagged);
        Open(kind);
        Choose(kind, 1);
        g->HideInplaceEdit();
        EXPECT_EQ(g->Cells(1, 2), QStringLiteral("Apricot"));
        uitest::Flush();
    }
}

}  // namespace
}  // namespace editingtest
