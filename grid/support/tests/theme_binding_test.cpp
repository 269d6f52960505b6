/*
 * Checks that binding fills a theme library copy's entry points together with its Bound flag, that
 * unbinding clears them, and that the two copies do not affect each other. The platform facts
 * decide whether there is a library to bind, so the test sets them before it calls a bind
 * function. A second test sends layered window calls to a form and reads the outcome back from the
 * form itself.
 */
#include "grid/support/theme_binding.h"
#include "grid/support/layered_calls.h"
#include "platform/ui/forms.h"
#include "platform/ui/platform_facts.h"

#include <gtest/gtest.h>

#include <memory>

using namespace grid;

namespace {

// The flag and the five pointers must agree, so a half-filled copy fails here.
void ExpectBound(const TThemeLibrary& lib, bool bound) {
    EXPECT_EQ(lib.Bound, bound);
    EXPECT_EQ(lib.IsThemeActive != nullptr, bound);
    EXPECT_EQ(lib.OpenThemeData != nullptr, bound);
    EXPECT_EQ(lib.DrawThemeBackground != nullptr, bound);
    EXPECT_EQ(lib.CloseThemeData != nullptr, bound);
    EXPECT_EQ(lib.GetCurrentThemeName != nullptr, bound);
}

TEST(ThemeBinding, BoundFlagFollowsTheLibraryAtBindingAndUnbindingClearsTheEntryPoints) {
    ui::TPlatformFactsScope facts;
    // The first use bound both copies on the default desktop.
    ExpectBound(ThemeLibrary(), true);
    ExpectBound(DropDownThemeLibrary(), true);

    UnbindThemeLibrary();
    ExpectBound(ThemeLibrary(), false);
    ExpectBound(DropDownThemeLibrary(), true);  // the copies are independent

    // Set while this copy is unbound, because a bound copy would not react to the change.
    ui::PlatformFacts().VisualStylesLibraryPresent = false;
    BindThemeLibrary();
    ExpectBound(ThemeLibrary(), false);  // no library, nothing bound
    // Binding a bound copy changes nothing, even when the library has gone since.
    BindDropDownThemeLibrary();
    ExpectBound(DropDownThemeLibrary(), true);

    ui::PlatformFacts().VisualStylesLibraryPresent = true;
    BindThemeLibrary();
    ExpectBound(ThemeLibrary(), true);
    const TThemeLibrary& lib = ThemeLibrary();
    EXPECT_TRUE(lib.IsThemeActive());
    EXPECT_EQ(lib.GetCurrentThemeName(), QStringLiteral("NormalColor"));
    ui::HTHEME theme = lib.OpenThemeData(nullptr, QStringLiteral("button"));
    ASSERT_NE(theme, nullptr);
    ui::TRecordingCanvas canvas(20, 20);
    EXPECT_TRUE(lib.DrawThemeBackground(theme, canvas, ui::BP_CHECKBOX, ui::CBS_CHECKEDNORMAL, {2, 2, 15, 15},
                                        nullptr));
    EXPECT_TRUE(lib.CloseThemeData(theme));
    // The 3 and 5 are the part and state passed above, BP_CHECKBOX and CBS_CHECKEDNORMAL, followed
    // by the rectangle.
    EXPECT_EQ(canvas.Calls(), QStringList{QStringLiteral("DrawThemeBackground button 3 5 2,2,15,15")});

    UnbindDropDownThemeLibrary();
    ExpectBound(DropDownThemeLibrary(), false);
    // Leaves both copies bound when the test ends, as they were at its start.
    BindDropDownThemeLibrary();
    ExpectBound(DropDownThemeLibrary(), true);
}

TEST(LayeredCalls, ForwardToTheWindowsLayeredState) {
    std::unique_ptr<ui::TForm> form(new ui::TForm(nullptr));
    form->SetBounds(0, 0, 40, 30);
    EXPECT_TRUE(CallSetLayeredWindowAttributes(form.get(), 0x00FF00, 100, ui::LWA_ALPHA | ui::LWA_COLORKEY));
    EXPECT_EQ(form->LayeredAttributes(),
              (ui::TLayeredAttributes{true, 0x00FF00, 100, ui::LWA_ALPHA | ui::LWA_COLORKEY}));

    ui::BLENDFUNCTION blend;
    blend.SourceConstantAlpha = 50;
    const ui::TSize size{20, 10};
    EXPECT_TRUE(CallUpdateLayeredWindow(form.get(), nullptr, nullptr, &size, nullptr, nullptr, 0, &blend,
                                        ui::ULW_ALPHA));
    // The call gave only a size and a blend, so the form shrinks from 40 x 30 and its alpha goes
    // from 100 to 50.
    EXPECT_EQ(form->Width(), 20);
    EXPECT_EQ(form->Height(), 10);
    EXPECT_EQ(form->LayeredAttributes().Alpha, 50);
    EXPECT_FALSE(CallSetLayeredWindowAttributes(nullptr, 0, 0, ui::LWA_ALPHA));
}

}  // namespace
