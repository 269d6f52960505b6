// The custom editor link: opening over the cell or on a pop-up, the keys it keeps and the keys
// that leave the cell, Esc, validation, and links shared by grids or used side by side.
#include <QStringList>

#include "grid/editing/edit_link.h"
#include "grid/editing/tests/grid_fixture.h"
#include "platform/ui/edit.h"
#include "platform/ui/forms.h"
#include "platform/ui/keys.h"
#include "platform/ui/window_procs.h"

namespace editingtest {
namespace {

using namespace grid;

// An application's link: a plain edit whose text is the cell text.
class TTestLink : public TEditLink {
public:
    using TEditLink::TEditLink;
    ui::TWinControl* GetEditControl() override { return FEdit; }
    void CreateEditor(ui::TWinControl* parent) override {
        ++Created;
        if (!FEdit) {
            FEdit = new ui::TEdit(this);
            FEdit->OnKeyDown = [this](ui::TControl* sender, std::uint16_t& key, ui::TShiftState shift) {
                EditKeyDown(sender, key, shift);
            };
        }
        FEdit->SetParent(parent);
    }
    QString GetEditorValue() override { return FEdit ? FEdit->Text() : QString(); }
    void SetEditorValue(const QString& s) override {
        if (FEdit) FEdit->SetText(s);
    }
    ui::TEdit* Edit() const { return FEdit; }
    int Created = 0;

private:
    ui::TEdit* FEdit = nullptr;
};

class EditLinkFixture : public GridEditFixture {
protected:
    void SetUp() override {
        GridEditFixture::SetUp();
        UseKind(edCustom);
        link = new TTestLink(form.get());
        link->PopupWidth = 80;
        link->PopupHeight = 40;
        g->SetEditLink(link);
    }
    void Open(int col, int row) {
        GoTo(col, row);
        g->ShowInplaceEdit();
    }
    void Key(std::uint16_t key) { link->Edit()->Perform(ui::WM_KEYDOWN, key, 0); }

    TTestLink* link = nullptr;
};

TEST_F(EditLinkFixture, OpensOverTheCellWithTheLinkHandedToTheProperties) {
    ui::TComponent* handed = nullptr;
    g->OnGetEditorProp = [&](ui::TComponent*, int, int, ui::TComponent* l) { handed = l; };
    Open(2, 3);
    EXPECT_EQ(handed, link);
    ASSERT_NE(link->Edit(), nullptr);
    EXPECT_EQ(link->Grid(), g);
    EXPECT_EQ(link->EditCell(), (ui::TPoint{2, 3}));
    EXPECT_EQ(link->Edit()->Parent(), g);
    EXPECT_TRUE(link->Edit()->Visible());
    EXPECT_TRUE(link->Edit()->Focused());
    EXPECT_EQ(link->Edit()->Text(), QStringLiteral("2:3"));
    EXPECT_EQ(g->EditCtrl, link->Edit());
    const ui::TRect cell = g->CellRect(2, 3);
    EXPECT_EQ(link->Edit()->Left(), cell.Left);
    EXPECT_EQ(link->Edit()->Top(), cell.Top);
    link->Edit()->SetText(QStringLiteral("typed"));
    g->HideInplaceEdit();
    EXPECT_FALSE(g->EditMode);
    EXPECT_FALSE(link->Edit()->Visible());
    EXPECT_EQ(g->Cells(2, 3), QStringLiteral("typed"));
}

// The keys that leave the cell unless the link wants them: one table for both answers.
TEST_F(EditLinkFixture, WantedKeysStayInTheControl) {
    struct Case {
        const char* name;
        std::uint16_t key;
        bool TTestLink::*want;
        int rowAfterLeaving;  // where the cursor is when the key leaves
    };
    const Case cases[] = {
        {"Down", ui::VK_DOWN, &TTestLink::WantKeyUpDown, 4},
        {"Up", ui::VK_UP, &TTestLink::WantKeyUpDown, 2},
        {"Enter", ui::VK_RETURN, &TTestLink::WantKeyReturn, 3},
        {"Page Down", ui::VK_NEXT, &TTestLink::WantKeyPriorNext, 3},
        {"End", ui::VK_END, &TTestLink::WantKeyHomeEnd, 3},
    };
    for (const Case& c : cases) {
        for (bool wanted : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (wanted ? " wanted" : " leaving"));
            link->*c.want = wanted;
            Open(2, 3);
            link->Edit()->SetText(QStringLiteral("new"));
            Key(c.key);
            EXPECT_EQ(g->EditMode, wanted);
            EXPECT_EQ(link->Edit()->Visible(), wanted);
            EXPECT_EQ(g->Row(), wanted ? 3 : c.rowAfterLeaving);
            if (wanted) {
                EXPECT_EQ(g->Cells(2, 3), QStringLiteral("2:3"));
                g->HideInplaceEdit();
            }
            EXPECT_EQ(g->Cells(2, 3), QStringLiteral("new"));
            EXPECT_TRUE(g->Focused());
            g->SetCells(2, 3, QStringLiteral("2:3"));
            link->*c.want = false;
            uitest::Flush();
        }
    }
}

// Esc gives the control the text the cell had when the editor opened, over the cell and on a
// pop-up alike, and the cell keeps it.
TEST_F(EditLinkFixture, EscapeRestoresTheCellText) {
    for (TEditStyle style : {esInplace, esPopup}) {
        SCOPED_TRACE(static_cast<int>(style));
        link->EditStyle = style;
        Open(1, 2);
        ASSERT_TRUE(link->Edit()->Visible());
        link->Edit()->SetText(QStringLiteral("typed"));
        Key(ui::VK_ESCAPE);
        EXPECT_FALSE(g->EditMode);
        EXPECT_EQ(g->Cells(1, 2), QStringLiteral("1:2"));
        EXPECT_EQ(link->Edit()->Text(), QStringLiteral("1:2"));
        EXPECT_TRUE(g->Focused());
        if (style == esPopup) {
            ASSERT_NE(link->PopupForm(), nullptr);
            EXPECT_FALSE(link->PopupForm()->Visible());
        }
        uitest::Flush();
    }
}

// A refused value stays in the control as the cell now holds it, and the key is eaten.
TEST_F(EditLinkFixture, RefusedValueKeepsTheEditorOpen) {
    g->OnCellValidate = [](ui::TComponent*, int, int, QString& value, bool& valid) {
        valid = value != QStringLiteral("bad");
    };
    Open(2, 2);
    link->Edit()->SetText(QStringLiteral("bad"));
    std::uint16_t key = ui::VK_RETURN;
    link->EditKeyDown(link->Edit(), key, 0);
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(g->EditMode);
    EXPECT_TRUE(g->FNoAutoAdvance);
    EXPECT_EQ(link->Edit()->Text(), g->Cells(2, 2));
}

// With goTabs a real Tab pressed in the in-place control reaches the link's key handling, not
// the form's dialog keys: the value is validated and stored, the cursor moves to the next cell and
// the editor opens there. Without goTabs the form keeps Tab: the focus moves on to the next control.
TEST_F(EditLinkFixture, RealTabWithGoTabsMovesTheEditorToTheNextCell) {
    auto* next = new ui::TEdit(form.get());
    next->SetParent(form.get());
    next->SetBounds(0, 270, 100, 22);
    int validated = 0;
    g->OnCellValidate = [&](ui::TComponent*, int, int, QString&, bool&) { ++validated; };
    for (bool goTabs : {true, false}) {
        SCOPED_TRACE(goTabs ? "goTabs" : "no goTabs");
        g->SetOptions(goTabs ? g->Options() | ui::goTabs : g->Options() & ~ui::goTabs);
        validated = 0;
        Open(1, 2);
        ASSERT_TRUE(link->Edit()->Focused());
        link->Edit()->SetText(QStringLiteral("typed"));
        uitest::PressKey(Qt::Key_Tab);
        uitest::Flush();
        if (goTabs) {
            EXPECT_EQ(validated, 1);
            EXPECT_EQ(g->Cells(1, 2), QStringLiteral("typed"));
            EXPECT_EQ(g->Col(), 2);
            EXPECT_EQ(g->Row(), 2);
            EXPECT_TRUE(g->EditMode);
            EXPECT_EQ(link->EditCell(), (ui::TPoint{2, 2}));
            EXPECT_TRUE(link->Edit()->Focused());
            EXPECT_EQ(link->Edit()->Text(), QStringLiteral("2:2"));
            EXPECT_FALSE(next->Focused());
        } else {
            EXPECT_TRUE(next->Focused());
            EXPECT_EQ(g->Col(), 1);
        }
        // Closed, the control answers its own dialog code again.
        g->HideInplaceEdit();
        EXPECT_FALSE(ui::WindowProc(link->Edit()));
        EXPECT_EQ(link->Edit()->Perform(ui::WM_GETDLGCODE) & ui::DLGC_WANTTAB, 0);
        g->SetCells(1, 2, QStringLiteral("1:2"));
        g->SetFocus();
        uitest::Flush();
    }
}

TEST_F(EditLinkFixture, PopupOpensBelowTheCellOnItsOwnForm) {
    link->EditStyle = esPopup;
    link->AutoPopupWidth = true;
    Open(2, 3);
    ui::TForm* popup = link->PopupForm();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->Visible());
    EXPECT_EQ(link->Edit()->Parent(), popup);
    const ui::TRect cell = g->CellRect(2, 3);
    const ui::TPoint at = g->ClientToScreen({cell.Left, cell.Top});
    EXPECT_EQ(popup->Left(), at.X);
    EXPECT_EQ(popup->Top(), at.Y);
    EXPECT_EQ(link->PopupWidth, cell.Right - cell.Left);
    link->Edit()->SetText(QStringLiteral("picked"));
    Key(ui::VK_RETURN);
    EXPECT_FALSE(popup->Visible());
    EXPECT_EQ(g->Cells(2, 3), QStringLiteral("picked"));
    // A position of the link's own is taken as it is.
    link->PopupLeft = 5;
    link->PopupTop = 7;
    Open(1, 1);
    EXPECT_EQ(link->PopupForm(), popup) << "the link keeps its form";
    EXPECT_EQ(popup->Left(), 5);
    EXPECT_EQ(popup->Top(), 7);
    g->HideInplaceEdit();
}

// The pop-up losing the activation ends the edit with the control's value.
TEST_F(EditLinkFixture, PopupDeactivationStoresTheValue) {
    link->EditStyle = esPopup;
    Open(2, 3);
    ui::TForm* popup = link->PopupForm();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(ui::ActiveForm(), popup);
    link->Edit()->SetText(QStringLiteral("left"));
    ui::ActivateForm(form.get());
    EXPECT_FALSE(popup->Visible());
    EXPECT_FALSE(g->EditMode);
    EXPECT_TRUE(g->InvokedFocusChange);
    EXPECT_EQ(g->Cells(2, 3), QStringLiteral("left"));
}

// Two grids share one pop-up link: each opening re-targets it. Two links side by side each keep
// their own pop-up: opening one never frees the other's.
TEST_F(EditLinkFixture, SharedAndSideBySidePopupLinks) {
    link->EditStyle = esPopup;
    auto* second = new TEditGrid(form.get());
    second->SetParent(form.get());
    second->SetBounds(0, 0, 200, 120);
    second->SetColCount(3);
    second->SetRowCount(3);
    second->SetOptions(second->Options() | ui::goEditing);
    second->SetCells(1, 1, QStringLiteral("second"));
    second->OnGetEditorType = [](ui::TComponent*, int, int, TEditorType& e) { e = edCustom; };
    second->SetEditLink(link);

    Open(2, 3);
    EXPECT_EQ(link->Grid(), g);
    ui::TForm* popup = link->PopupForm();
    Key(ui::VK_RETURN);
    second->SetFocus();
    second->MoveColRow(1, 1, true, true);
    second->ShowInplaceEdit();
    EXPECT_EQ(link->Grid(), second);
    EXPECT_EQ(link->EditCell(), (ui::TPoint{1, 1}));
    EXPECT_EQ(link->PopupForm(), popup);
    EXPECT_EQ(link->Edit()->Text(), QStringLiteral("second"));
    link->Edit()->SetText(QStringLiteral("changed"));
    Key(ui::VK_RETURN);
    EXPECT_EQ(second->Cells(1, 1), QStringLiteral("changed"));
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("1:1"));

    auto* other = new TTestLink(form.get());
    other->EditStyle = esPopup;
    other->PopupWidth = 60;
    other->PopupHeight = 30;
    g->SetEditLink(other);
    g->SetFocus();
    Open(1, 1);
    ASSERT_NE(other->PopupForm(), nullptr);
    EXPECT_NE(other->PopupForm(), popup);
    EXPECT_EQ(link->PopupForm(), popup) << "the first link's form is still its own";
    other->Edit()->SetText(QStringLiteral("other"));
    other->Edit()->Perform(ui::WM_KEYDOWN, ui::VK_RETURN, 0);
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("other"));
    // A link freed while a grid holds it is forgotten.
    delete other;
    EXPECT_EQ(g->EditLink(), nullptr);
    Open(1, 2);
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("1:2"));
    g->HideInplaceEdit();
}

// What the editor shows when it closes is what the cell holds: an editor that cannot show the
// cell's value writes what it shows, while one that shows the cell's text writes nothing (an HTML
// cell edited as plain text keeps its tags).
TEST_F(EditLinkFixture, TheCloseWritesWhatTheEditorShows) {
    class TNumberLink : public TTestLink {
    public:
        using TTestLink::TTestLink;
        void SetEditorValue(const QString& s) override {
            bool ok = false;
            s.toInt(&ok);
            TTestLink::SetEditorValue(ok ? s : QStringLiteral("0"));
        }
    };
    auto* numbers = new TNumberLink(form.get());
    g->SetEditLink(numbers);
    Open(3, 3);
    EXPECT_EQ(numbers->Edit()->Text(), QStringLiteral("0"));
    g->HideInplaceEdit();
    EXPECT_EQ(g->Cells(3, 3), QStringLiteral("0"));
    g->SetCells(3, 4, QStringLiteral("<b>12</b>"));
    Open(3, 4);
    EXPECT_EQ(numbers->Edit()->Text(), QStringLiteral("12"));
    g->HideInplaceEdit();
    EXPECT_EQ(g->Cells(3, 4), QStringLiteral("<b>12</b>"));
    Open(3, 3);
    numbers->Edit()->SetText(QStringLiteral("42"));
    g->HideInplaceEdit();
    EXPECT_EQ(g->Cells(3, 3), QStringLiteral("42"));
}

TEST_F(EditLinkFixture, WithoutALinkNothingOpens) {
    g->SetEditLink(nullptr);
    Open(2, 2);
    EXPECT_EQ(g->EditCtrl, nullptr);
    EXPECT_FALSE(TextEditorShown());
    g->HideInplaceEdit();
    EXPECT_EQ(g->Cells(2, 2), QStringLiteral("2:2"));
}

}  // namespace
}  // namespace editingtest
