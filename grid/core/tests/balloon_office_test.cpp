// The cells' balloon tool tips and following the Office colour scheme.
#include <gtest/gtest.h>

#include "grid/core/string_grid.h"
#include "grid/support/theme_notifier.h"
#include "platform/os/registry.h"
#include "platform/os/testing/environment.h"
#include "platform/os/testing/temp_folder.h"
#include "platform/ui/application.h"
#include "platform/ui/forms.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/tool_tip.h"

namespace grid {
namespace {

// With neither a balloon nor an event handler, BalloonTip falls back to the cell's own text, a
// title of one space and the info icon.
TEST(BalloonTips, TheTextOfACellBecomesAShortPlainTip) {
    struct TCase {
        QString Cell, Text;
    };
    // The longest text is 2048 characters including the dots: 3000 x's come back as 2045 plus
    // "...", which is 2048, while exactly 2048 y's pass uncut. The tab between the letters turns
    // into a space but the trailing one stays.
    const TCase cases[] = {
        {QString(3000, u'x'), QString(2045, u'x') + "..."},
        {QString(2048, u'y'), QString(2048, u'y')},
        {"\r\n\r\nafter breaks", "after breaks"},
        {"a\tb\t", "a b\t"},
        {"<b>bold</b> text", "bold text"},
    };
    for (const TCase& c : cases) {
        ZOzeVuzuroVize g(nullptr);
        g.SetCells(1, 1, c.Cell);
        QString title, text;
        // Starts as biNone so that the biInfo expected below can only come from the call.
        TBalloonIcon icon = biNone;
        g.BalloonTip(1, 1, title, text, icon);
        // Only the first 20 characters label a failure, as two of the cells hold thousands.
        EXPECT_EQ(text, c.Text) << c.Cell.left(20).toStdString();
        EXPECT_EQ(title, " ");
        EXPECT_EQ(icon, biInfo);
    }
}

// The same cell is asked twice, first with only its balloon set and then with a handler as well,
// to show that the handler has the last word.
TEST(BalloonTips, TheCellsBalloonAndTheEventGiveTitleTextAndIcon) {
    ZOzeVuzuroVize g(nullptr);
    g.SetCells(1, 1, "plain");
    g.AddBalloon(1, 1, "Note", "from the balloon", biWarning);
    QString title, text;
    TBalloonIcon icon = biNone;
    g.BalloonTip(1, 1, title, text, icon);
    EXPECT_EQ(title, "Note");
    EXPECT_EQ(text, "from the balloon");
    EXPECT_EQ(icon, biWarning);

    g.OnCellBalloon = [](ui::TComponent*, int, int, QString& t, QString& x, TBalloonIcon& i) {
        t = QString(120, u't');
        x = "from the event";
        i = biError;
    };
    // The variables still hold the balloon's answer here, and each value expected next differs
    // from it, so an ignored handler would show.
    g.BalloonTip(1, 1, title, text, icon);
    // The title has a limit of its own, applied after the handler: 120 t's are cut to 97 plus
    // "...", 100 characters in all.
    EXPECT_EQ(title, QString(97, u't') + "...");
    EXPECT_EQ(text, "from the event");
    EXPECT_EQ(icon, biError);
}

// Asks the grid's tool-tip window's question with the pointer over cell (1, 1).
ui::TToolTipDispInfo Ask(ZOzeVuzuroVize& g) {
    ui::TToolTipDispInfo info;
    // The message names the balloon window as its sender, so that window must exist before Ask is
    // called.
    info.hdr.hwndFrom = ui::HandleOf(g.BalloonWindow());
    info.hdr.code = ui::TTN_GETDISPINFO;
    const ui::TRect r = g.CellRect(1, 1);
    // The message carries no cell, so the pointer has to be in place before it is sent. Three
    // pixels in from the corner keeps it off the cell's edge.
    ui::SetCursorPos(g.ClientToScreen({r.Left + 3, r.Top + 3}));
    g.Perform(ui::WM_NOTIFY, 0, reinterpret_cast<ui::LPARAM>(&info));
    return info;
}

// A 300 x 200 grid on the shown form, with a tip text in cell (1, 1).
ZOzeVuzuroVize* ShownGrid(ui::TForm& form, const QString& tip) {
    form.SetBounds(0, 0, 400, 300);
    auto* g = new ZOzeVuzuroVize(&form);
    g->SetParent(&form);
    g->SetBounds(0, 0, 300, 200);
    g->SetCells(1, 1, tip);
    form.Show();
    return g;
}

// The tip begins with a line break, so the answer through the window also shows that the text is
// cleaned on that path.
TEST(BalloonTips, TheWindowFollowsEnableAndAsksOnlyWhileEnabled) {
    ui::TForm form(nullptr);
    ZOzeVuzuroVize* g = ShownGrid(form, "\ntip text");
    EXPECT_EQ(g->BalloonWindow(), nullptr);
    g->Balloon().SetEnable(true);
    ASSERT_NE(g->BalloonWindow(), nullptr);
    EXPECT_EQ(g->BalloonWindow()->ToolCount(), 1);
    g->Balloon().TextColor = 0x0000FF;
    const ui::TToolTipDispInfo answered = Ask(*g);
    EXPECT_EQ(answered.Text, "tip text");
    EXPECT_EQ(answered.Title, " ");
    EXPECT_EQ(answered.Icon, ui::TTI_INFO);
    EXPECT_EQ(g->LastBalloonCell(), (ui::TPoint{1, 1}));

    g->BeginLoading();  // switched off without the window being released
    g->Balloon().SetEnable(false);
    // The window is still there to be asked, so the empty text comes from the disabled setting and
    // not from a missing window. This must run before Loaded.
    EXPECT_TRUE(Ask(*g).Text.isEmpty());
    g->Loaded();

    // Switched on again first, so that the next call is a real change from on to off, this time
    // outside loading, and the window goes.
    g->Balloon().SetEnable(true);
    g->Balloon().SetEnable(false);
    EXPECT_EQ(g->BalloonWindow(), nullptr);
}

// While a column border is dragged the balloon window is not answered, so no tip pops up over the
// header; released, the cells have their tips again.
TEST(BalloonTips, NoTipWhileAColumnBorderIsDragged) {
    ui::TForm form(nullptr);
    ZOzeVuzuroVize* g = ShownGrid(form, "tip text");
    g->SetOptions(g->Options() | ui::goColSizing);
    g->SetCells(1, 0, "header");
    g->Balloon().SetEnable(true);
    ASSERT_NE(g->BalloonWindow(), nullptr);
    // The right edge of the header cell is the border to grab; y = 5 lies in the header row.
    const int border = g->CellRect(1, 0).Right;
    uitest::MouseDown(g, border, 5);
    uitest::MouseMove(g, border + 15, 5, Qt::LeftButton);
    // An assertion, because without a drag under way the empty text below would prove nothing
    // about dragging.
    ASSERT_EQ(g->GridState(), ui::gsColSizing);
    // Ask puts the pointer over cell (1, 1), which has a text, so only the drag can empty the
    // answer.
    EXPECT_TRUE(Ask(*g).Text.isEmpty());
    uitest::MouseUp(g, border + 15, 5);
    EXPECT_EQ(Ask(*g).Text, "tip text");
}

class OfficeScheme : public ::testing::Test {
protected:
    os::testing::TTempFolder Dir{"officescheme"};
    os::testing::TSavedEnvironment Env{"ZELTO_SETTINGS_FILE"};
    // Runs after both members are built, so the folder exists and Env was made before the variable
    // changes. The 1 replaces a value that is already set.
    void SetUp() override { ::setenv("ZELTO_SETTINGS_FILE", (Dir.Path() / "settings.reg").c_str(), 1); }
    void Office2010Blue() {
        os::TRegistry reg;
        reg.OpenKey("\\Software\\Microsoft\\Office\\14.0\\Common\\General", true);
        // The second OpenKey moves on from General, so Theme is written under Common.
        reg.OpenKey("\\Software\\Microsoft\\Office\\14.0\\Common", true);
        reg.WriteInteger("Theme", 1);
    }
};

TEST_F(OfficeScheme, AppliedOncePerChangeOfTheScheme) {
    ZOzeVuzuroVize g(nullptr);
    g.AdaptToOfficeTheme();  // no Office: the desktop's blue scheme
    EXPECT_EQ(g.ComponentStyle(), tsOffice2003Blue);
    EXPECT_EQ(g.ActiveCellColor, 0x94E6FBu);
    // A marker colour that neither scheme uses: if it survives the next call, nothing was applied.
    g.ActiveCellColor = 0x010101;
    g.AdaptToOfficeTheme();
    EXPECT_EQ(g.ActiveCellColor, 0x010101u) << "the same scheme is not applied again";

    Office2010Blue();
    g.AdaptToOfficeTheme();
    EXPECT_EQ(g.ComponentStyle(), tsOffice2010Blue);
    EXPECT_EQ(g.ActiveCellColor, 0x5BD5FFu);
}

TEST_F(OfficeScheme, TheChangeNoticeReachesOnlyAnAdaptingGrid) {
    // With the empty settings an applied scheme is the blue one of the test above, hence 0x94E6FB;
    // a grid that ignores the notice keeps 0x808080.
    for (bool adapt : {false, true}) {
        ZOzeVuzuroVize g(nullptr);
        g.AutoThemeAdapt = adapt;
        g.Perform(WM_OFFICETHEMECHANGED, 0, 0);
        EXPECT_EQ(g.ActiveCellColor, adapt ? 0x94E6FBu : 0x808080u) << adapt;
    }
}

}  // namespace
}  // namespace grid
