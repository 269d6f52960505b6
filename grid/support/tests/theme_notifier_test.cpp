#include "grid/support/theme_notifier.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "settings_store.h"

namespace grid {
namespace {

using namespace std::chrono_literals;

const std::string General11 = "\\Software\\Microsoft\\Office\\11.0\\Common\\General";
const std::string General15 = "\\Software\\Microsoft\\Office\\15.0\\Common\\General";
const std::string Common14 = "\\Software\\Microsoft\\Office\\14.0\\Common";
const std::string Common15 = "\\Software\\Microsoft\\Office\\15.0\\Common";
const char* const WatchedKey = "Software\\Microsoft\\Office\\15.0\\Common";

// Runs Qt's queue and the kernel's until `done` or a generous limit (a loaded machine is slow;
// nothing here measures speed).
bool WaitFor(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + 120s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        QCoreApplication::processEvents();
        ui::ProcessPostedMessages();
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Gives a notice that should not come the time to come anyway.
void Settle() {
    const auto until = std::chrono::steady_clock::now() + 300ms;
    while (std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents();
        ui::ProcessPostedMessages();
        std::this_thread::sleep_for(5ms);
    }
}

// A window that logs each message 2993 it gets, checking where and with what it arrives.
class TWatcherWindow : public ui::TWinControl {
public:
    TWatcherWindow(std::vector<std::string>* log, std::string name)
        : TWinControl(nullptr), FLog(log), FName(std::move(name)) {}
    std::uintptr_t Id() const { return ui::HandleOf(this); }

protected:
    void WndProc(ui::TMessage& m) override {
        if (m.Msg == WM_OFFICETHEMECHANGED) {
            FLog->push_back(FName);
            EXPECT_EQ(std::this_thread::get_id(), GuiThread);
            EXPECT_EQ(m.WParam, kCurrentUserRoot);
            EXPECT_STREQ(reinterpret_cast<const char*>(m.LParam), WatchedKey);
        }
        TWinControl::WndProc(m);
    }

private:
    std::vector<std::string>* FLog;
    std::string FName;

public:
    static inline std::thread::id GuiThread = std::this_thread::get_id();
};

class ThemeNotifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        TWatcherWindow::GuiThread = std::this_thread::get_id();
        settings_.CreateKey(General15);
        settings_.WriteInteger(Common15, "UI Theme", 0);
    }

    // A notifier owned by a window, logging its event as "notifier".
    std::unique_ptr<ui::TWinControl> owner_ = std::make_unique<ui::TWinControl>(nullptr);
    testing::TTempSettings settings_;
    std::vector<std::string> log_;

    TThemeNotifier* NewNotifier() {
        auto* notifier = new TThemeNotifier(owner_.get());
        notifier->OnOfficeThemeChange = [this, notifier](TThemeNotifier* sender) {
            EXPECT_EQ(sender, notifier);
            log_.push_back("notifier");
        };
        return notifier;
    }
    size_t Count(const std::string& name) const { return std::count(log_.begin(), log_.end(), name); }
};

TEST_F(ThemeNotifierTest, AWatchedChangeNotifiesTheHiddenWindowThenEachRegisteredOnce) {
    TThemeNotifier* notifier = NewNotifier();
    ASSERT_NE(notifier->RegMonitorThread(), nullptr);
    EXPECT_EQ(notifier->RegMonitorThread()->Key(), WatchedKey);
    EXPECT_EQ(notifier->RegMonitorThread()->Filter(), TRegMonitorThread::REG_NOTIFY_CHANGE_LAST_SET);
    ASSERT_NE(notifier->Notifier(), nullptr);
    EXPECT_EQ(notifier->Notifier()->Parent(), owner_.get());
    EXPECT_FALSE(notifier->Notifier()->Visible());

    TWatcherWindow first(&log_, "first"), second(&log_, "second");
    notifier->RegisterWindow(first.Id());
    notifier->RegisterWindow(second.Id());
    notifier->RegisterWindow(first.Id());
    notifier->UnRegisterWindow(ui::HandleOf(owner_.get()));  // not listed: nothing happens
    {
        std::lock_guard<std::mutex> lock(notifier->RegMonitorThread()->WinListLock());
        EXPECT_EQ(notifier->RegMonitorThread()->WinList().Count(), 2);
    }

    settings_.WriteInteger(Common15, "UI Theme", 1);
    ASSERT_TRUE(WaitFor([&] { return log_.size() >= 3; }));
    EXPECT_EQ(log_, (std::vector<std::string>{"notifier", "first", "second"}));

    // Changes outside the watched key, and a value written again unchanged, are no changes. The
    // watcher reads the store in order, so once the notice of the last change below has come,
    // anything the others had caused would have come before it.
    settings_.WriteInteger("\\Software\\WFN\\Zelto", "MainFormLeft", 5);
    settings_.WriteInteger(Common14, "Theme", 2);
    settings_.WriteInteger(Common15, "UI Theme", 1);
    settings_.WriteInteger("\\Software\\Microsoft\\Office\\15.0", "Elsewhere", 1);
    settings_.WriteInteger(Common15 + "\\Roaming\\Identities", "Below", 7);  // the subtree counts
    ASSERT_TRUE(WaitFor([&] { return log_.size() >= 6; }));
    Settle();
    EXPECT_EQ(log_.size(), 6u);
    EXPECT_EQ(Count("notifier"), 2u);
    EXPECT_EQ(Count("first"), 2u);

    delete notifier;
}

TEST_F(ThemeNotifierTest, AWindowDestroyedWhileWatchingIsNotMessaged) {
    std::unique_ptr<TThemeNotifier> notifier(NewNotifier());
    auto doomed = std::make_unique<TWatcherWindow>(&log_, "doomed");
    TWatcherWindow kept(&log_, "kept");
    notifier->RegisterWindow(doomed->Id());
    notifier->RegisterWindow(kept.Id());
    doomed.reset();  // never unregistered

    settings_.WriteInteger(Common15, "UI Theme", 2);
    ASSERT_TRUE(WaitFor([&] { return Count("kept") == 1; }));
    Settle();
    EXPECT_EQ(log_, (std::vector<std::string>{"notifier", "kept"}));
}

TEST_F(ThemeNotifierTest, DestroyingTheNotifierStopsItsWatcherAndDropsNoticesUnderWay) {
    TThemeNotifier* notifier = NewNotifier();
    TWatcherWindow window(&log_, "window");
    notifier->RegisterWindow(window.Id());
    settings_.WriteInteger(Common15, "UI Theme", 2);
    std::this_thread::sleep_for(200ms);  // the watcher has most likely queued its notice by now
    delete notifier;                     // returns only once the watcher has ended
    settings_.WriteInteger(Common15, "UI Theme", 1);
    Settle();
    EXPECT_TRUE(log_.empty());
}

TEST_F(ThemeNotifierTest, AnOwnerDestroyedFirstTakesTheHiddenWindowAndTheNotifierAlong) {
    TThemeNotifier* notifier = NewNotifier();
    TWatcherWindow window(&log_, "window");
    notifier->RegisterWindow(window.Id());
    owner_.reset();  // its children (the hidden window) go before what it owns (the notifier)
    settings_.WriteInteger(Common15, "UI Theme", 1);
    Settle();
    EXPECT_TRUE(log_.empty());
}

TEST_F(ThemeNotifierTest, AWatcherThatEndedEarlyLeavesRegistrationHarmless) {
    std::unique_ptr<TThemeNotifier> notifier(NewNotifier());
    TRegMonitorThread* watcher = notifier->RegMonitorThread();
    watcher->Stop();
    ASSERT_TRUE(WaitFor([&] { return watcher->Finished(); }));
    EXPECT_EQ(watcher->ErrorMessage(), "");

    TWatcherWindow window(&log_, "window");
    notifier->RegisterWindow(window.Id());
    notifier->UnRegisterWindow(window.Id());
    notifier->RegisterWindow(window.Id());
    settings_.WriteInteger(Common15, "UI Theme", 1);
    Settle();
    EXPECT_TRUE(log_.empty());
}

TEST_F(ThemeNotifierTest, AKeyThatCannotBeOpenedEndsTheWatcherWithItsReason) {
    TWatcherWindow window(&log_, "window");
    TRegMonitorThread watcher;
    watcher.SetSettingsFile(settings_.File());
    watcher.SetKey("Software\\Microsoft\\Office\\16.0\\Common");
    watcher.SetWnd(window.Id());
    watcher.Start();
    ASSERT_TRUE(WaitFor([&] { return watcher.Finished(); }));
    EXPECT_EQ(watcher.ErrorMessage(),
              "Unable to open registry key Software\\Microsoft\\Office\\16.0\\Common");
    settings_.WriteInteger("\\Software\\Microsoft\\Office\\16.0\\Common", "UI Theme", 1);
    Settle();
    EXPECT_TRUE(log_.empty());
}

// The filter chooses what counts: with subkey names only and no subtree, a new subkey is a change
// and a value is not.
TEST_F(ThemeNotifierTest, TheFilterAndSubtreeChooseWhatCounts) {
    TWatcherWindow window(&log_, "window");
    TRegMonitorThread watcher;
    EXPECT_EQ(watcher.Filter(), 15u);  // 0 reads as every kind of change
    watcher.SetSettingsFile(settings_.File());
    watcher.SetKey(WatchedKey);
    watcher.SetRootKey(kCurrentUserRoot);
    watcher.SetFilter(TRegMonitorThread::REG_NOTIFY_CHANGE_NAME);
    watcher.SetWatchSub(false);
    watcher.SetWnd(window.Id());
    watcher.Start();

    settings_.WriteInteger(Common15, "UI Theme", 2);      // a value: not watched
    settings_.CreateKey(Common15 + "\\General\\Deeper");  // below a subkey: not watched
    settings_.CreateKey(Common15 + "\\Toolbars");         // a new subkey: a change
    ASSERT_TRUE(WaitFor([&] { return log_.size() >= 1; }));
    Settle();
    EXPECT_EQ(log_, std::vector<std::string>{"window"});
}

TEST_F(ThemeNotifierTest, OnlyOffice2007OrLaterIsWatchedAndOneNotifierServesAll) {
    {
        testing::TTempSettings office2003;  // points the store elsewhere for this block
        office2003.CreateKey(General11);
        TThemeNotifier* inert = SharedThemeNotifier();
        EXPECT_EQ(inert->RegMonitorThread(), nullptr);
        EXPECT_EQ(inert->Notifier(), nullptr);
        TWatcherWindow window(&log_, "window");
        inert->RegisterWindow(window.Id());  // ignored
        inert->UnRegisterWindow(window.Id());
        office2003.WriteInteger("\\Software\\Microsoft\\Office\\11.0\\Common", "Theme", 1);
        Settle();
        EXPECT_TRUE(log_.empty());
        delete inert;
    }
    // One notifier serves all; it belongs to the application, not to a window that was there when
    // it was made, so that window going leaves it watching.
    TThemeNotifier* shared = SharedThemeNotifier();
    EXPECT_EQ(SharedThemeNotifier(), shared);
    EXPECT_EQ(shared->Owner(), nullptr);
    ASSERT_NE(shared->RegMonitorThread(), nullptr);
    TWatcherWindow window(&log_, "window");
    shared->RegisterWindow(window.Id());
    owner_.reset();
    ASSERT_EQ(FindSharedThemeNotifier(), shared);
    settings_.WriteInteger(Common15, "UI Theme", 1);
    ASSERT_TRUE(WaitFor([&] { return Count("window") == 1; }));
    // The application's end takes it, watcher and all; the next call makes a new one.
    FreeSharedThemeNotifier();
    EXPECT_EQ(FindSharedThemeNotifier(), nullptr);
    settings_.WriteInteger(Common15, "UI Theme", 2);
    Settle();
    EXPECT_EQ(Count("window"), 1);
    TThemeNotifier* next = SharedThemeNotifier();
    EXPECT_NE(next->RegMonitorThread(), nullptr);
    FreeSharedThemeNotifier();
}

TEST(HandleList, KeepsOrderRemovesTheFirstOccurrenceAndChecksIndexes) {
    THandleList list;
    list.Add(10);
    list.Add(20);
    list.Add(10);
    list.Insert(0, 5);
    list.DeleteValue(10);
    list.DeleteValue(99);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetInteger(0), 5u);
    EXPECT_EQ(list.GetInteger(1), 20u);
    EXPECT_EQ(list.GetInteger(2), 10u);
    EXPECT_TRUE(list.HasValue(10));
    list.SetInteger(2, 30);
    list.Delete(0);
    EXPECT_FALSE(list.HasValue(10));
    EXPECT_EQ(list.GetInteger(1), 30u);
    list.Insert(2, 40);  // at the end
    EXPECT_EQ(list.GetInteger(2), 40u);
    EXPECT_THROW(list.GetInteger(3), rtl::EListError);
    EXPECT_THROW(list.Delete(-1), rtl::EListError);
    EXPECT_THROW(list.Insert(5, 1), rtl::EListError);
}

}  // namespace
}  // namespace grid
