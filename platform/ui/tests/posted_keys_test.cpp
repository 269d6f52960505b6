// Posted key messages take the road of typed keys: the parents and the form's dialog keys first,
// then the message, and a key-down that nobody consumes types its character.
#include "harness.h"

#include "platform/ui/application.h"
#include "platform/ui/edit.h"

#include <gtest/gtest.h>
#include <memory>

using namespace ui;
using uitest::TLogControl;

namespace {

class PostedKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.reset(uitest::NewForm());
        a = new TLogControl(form.get());
        a->SetParent(form.get());
        a->SetBounds(10, 10, 100, 50);
        a->SetTabStop(true);
        a->Watched = {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSCHAR};
        b = new TLogControl(form.get());
        b->SetParent(form.get());
        b->SetBounds(10, 70, 100, 50);
        b->SetTabStop(true);
        a->SetFocus();
        a->Messages.clear();
    }
    void TearDown() override {
        if (ActiveForm()) ActivateForm(nullptr);
        form.reset();
        uitest::Flush();
    }
    std::vector<std::uint32_t> Msgs() const {
        std::vector<std::uint32_t> out;
        for (const TMessage& m : a->Messages) out.push_back(m.Msg);
        return out;
    }
    std::unique_ptr<TForm> form;
    TLogControl* a = nullptr;
    TLogControl* b = nullptr;
};

// A posted Tab is a dialog key: the form moves the focus unless the control wants Tab.
TEST_F(PostedKeysTest, APostedTabMovesTheFocusLikeATypedOne) {
    PostMessage(a, WM_KEYDOWN, VK_TAB, 0);
    uitest::Flush();
    EXPECT_TRUE(b->Focused());
    EXPECT_TRUE(a->Messages.empty());
    // A control that asks for Tab gets the key-down and its character.
    a->DlgCode = DLGC_WANTTAB;
    a->SetFocus();
    PostMessage(a, WM_KEYDOWN, VK_TAB, 0);
    uitest::Flush();
    EXPECT_TRUE(a->Focused());
    EXPECT_EQ(Msgs(), (std::vector<std::uint32_t>{WM_KEYDOWN, WM_CHAR}));
    EXPECT_EQ(a->Messages[1].WParam, 9u);
}

TEST_F(PostedKeysTest, APostedKeyDownTypesUnlessConsumed) {
    a->DlgCode = DLGC_WANTCHARS;
    PostMessage(a, WM_KEYDOWN, 'Q', 0);
    uitest::Flush();
    ASSERT_EQ(Msgs(), (std::vector<std::uint32_t>{WM_KEYDOWN, WM_CHAR}));
    EXPECT_EQ(a->Messages[1].WParam, static_cast<WPARAM>(u'q'));
    // Consumed in the key-down: no character.
    a->Messages.clear();
    a->OnKeyDown = [](TControl*, std::uint16_t& key, TShiftState) { key = 0; };
    PostMessage(a, WM_KEYDOWN, 'Q', 0);
    uitest::Flush();
    EXPECT_EQ(Msgs(), (std::vector<std::uint32_t>{WM_KEYDOWN}));
    // A key that types nothing posts no character either.
    a->OnKeyDown = nullptr;
    a->Messages.clear();
    PostMessage(a, WM_KEYDOWN, VK_F2, 0);
    uitest::Flush();
    EXPECT_EQ(Msgs(), (std::vector<std::uint32_t>{WM_KEYDOWN}));
}

TEST_F(PostedKeysTest, PostedCharactersAndReleasesReachTheirSteps) {
    char16_t pressed = 0;
    std::uint16_t released = 0;
    a->OnKeyPress = [&](TControl*, char16_t& key) { pressed = key; };
    a->OnKeyUp = [&](TControl*, std::uint16_t& key, TShiftState) { released = key; };
    PostMessage(a, WM_CHAR, u'x', 0);
    PostMessage(a, WM_KEYUP, VK_RETURN, 0);
    uitest::Flush();
    EXPECT_EQ(pressed, u'x');
    EXPECT_EQ(released, VK_RETURN);
    // A message that is no key message is only performed.
    EXPECT_FALSE(DeliverPostedKey(a, TMessage{WM_PAINT, 0, 0, 0}));
}

// Typed into an edit by posted key-downs, as the grid's editors post them.
TEST_F(PostedKeysTest, PostedKeyDownsTypeIntoAnEdit) {
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 130, 100, 21);
    edit->SetFocus();
    for (std::uint16_t vk : {std::uint16_t('A'), std::uint16_t('1'), std::uint16_t(VK_NUMPAD0 + 7),
                             std::uint16_t(VK_SPACE), std::uint16_t(VK_DECIMAL)})
        PostMessage(edit, WM_KEYDOWN, vk, 0);
    uitest::Flush();
    EXPECT_EQ(edit->Text(), QStringLiteral("a17 ."));
}

TEST(PostedKeyChar, FollowsTheKeyAndTheModifiers) {
    struct TCase {
        std::uint16_t Vk;
        TShiftState Shift;
        char16_t Char;
    };
    const TCase cases[] = {
        {'A', 0, u'a'},      {'A', ssShift, u'A'},   {'A', ssCtrl, 1},      {'Z', ssCtrl, 26},
        {'5', 0, u'5'},      {'5', ssShift, 0},      {'5', ssCtrl, 0},      {VK_NUMPAD0 + 3, 0, u'3'},
        {VK_RETURN, 0, 13},  {VK_ESCAPE, 0, 27},     {VK_BACK, 0, 8},       {VK_TAB, 0, 9},
        {VK_SPACE, 0, u' '}, {VK_SUBTRACT, 0, u'-'}, {VK_DECIMAL, 0, u'.'}, {VK_OEM_PERIOD, 0, 0},
        {VK_F2, 0, 0},       {VK_LEFT, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Vk);
        EXPECT_EQ(PostedKeyChar(c.Vk, c.Shift), c.Char);
    }
}

}  // namespace
