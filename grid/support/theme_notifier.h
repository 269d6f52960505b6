#pragma once
// The theme change notifier: grids that follow the Office look register their windows, and when
// the user's Office settings change every registered window (and the notifier's own hidden
// window, which raises OnOfficeThemeChange) receives message 2993 (WM_OFFICETHEMECHANGED).
//
// A worker thread watches the settings store's file: it wakes on the file's changes (inotify on
// its folder, with a slow check of the file's status as a safety net), reads the watched key's
// subtree and compares it with the last reading; only a real difference is a change. It never
// touches a window: each change is queued to the GUI thread, which sends the messages to the
// windows still alive. One notifier serves the whole process (SharedThemeNotifier); it watches
// only when Office 12.0 or later has settings in the store, and is inert otherwise.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/controls.h"

namespace grid {

// wParam: the watched root (kCurrentUserRoot); lParam: the watched key path as zero-terminated
// UTF-8 text, valid while the message is handled.
constexpr std::uint32_t WM_OFFICETHEMECHANGED = 2993;
// The root the notifier watches: the current user's settings (wParam of the message).
constexpr std::uintptr_t kCurrentUserRoot = 0x80000001;

struct TFileStatus;

// Window handles (ui::HandleOf) in registration order. Indexes outside the list raise
// rtl::EListError.
class THandleList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    void Add(std::uintptr_t h) { FItems.push_back(h); }
    void Insert(int index, std::uintptr_t h);
    void Delete(int index);
    // Removes the first occurrence of h; nothing when h is absent.
    void DeleteValue(std::uintptr_t h);
    bool HasValue(std::uintptr_t h) const;
    std::uintptr_t GetInteger(int index) const;
    void SetInteger(int index, std::uintptr_t h);

private:
    void Check(int index, int limit) const;
    std::vector<std::uintptr_t> FItems;
};

// The watcher. Created idle; its properties are set, then Start runs Execute on a thread of its
// own. Stop asks it to end and wakes it; the destructor stops it and waits for it.
class TRegMonitorThread {
public:
    // Change filter bits: subkeys added or removed, and values set or removed.
    static constexpr std::uint32_t REG_NOTIFY_CHANGE_NAME = 1;
    static constexpr std::uint32_t REG_NOTIFY_CHANGE_ATTRIBUTES = 2;
    static constexpr std::uint32_t REG_NOTIFY_CHANGE_LAST_SET = 4;
    static constexpr std::uint32_t REG_NOTIFY_CHANGE_SECURITY = 8;

    TRegMonitorThread();
    ~TRegMonitorThread();
    TRegMonitorThread(const TRegMonitorThread&) = delete;
    TRegMonitorThread& operator=(const TRegMonitorThread&) = delete;

    // Settings before Start (GUI thread).
    const std::string& Key() const { return FKey; }
    void SetKey(const std::string& key) { FKey = key; }
    std::uintptr_t RootKey() const { return FRootKey; }
    void SetRootKey(std::uintptr_t root) { FRootKey = root; }
    // The settings file that holds the root's keys (empty: os::DefaultSettingsFile() at Start).
    const std::filesystem::path& SettingsFile() const { return FSettingsFile; }
    void SetSettingsFile(const std::filesystem::path& file) { FSettingsFile = file; }
    bool WatchSub() const { return FWatchSub; }
    void SetWatchSub(bool v) { FWatchSub = v; }
    // 0 reads as (and becomes) all four change kinds, 15.
    std::uint32_t Filter();
    void SetFilter(std::uint32_t filter) { FFilter = filter; }
    std::uintptr_t Wnd() const { return FWnd; }
    void SetWnd(std::uintptr_t wnd) { FWnd = wnd; }

    // The registered windows; lock WinListLock() around any use once the thread runs.
    THandleList& WinList() { return FWinList; }
    std::mutex& WinListLock() { return FWinListLock; }

    void Start();
    // Asks the thread to end and wakes it; does not wait.
    void Stop();
    // The thread has left Execute (stopped, or ended early because it could not watch).
    bool Finished() const { return FFinished.load(std::memory_order_acquire); }
    // Why the thread ended early ("" when it did not), valid once Finished().
    std::string ErrorMessage() const;

    // Sends message 2993 to Wnd and then to each listed window still alive, in list order
    // (GUI thread). The watcher queues this for each change it sees.
    void NotifyWindows();

private:
    void Execute();
    void Watch();
    void Changed();

    std::string FKey;
    std::uintptr_t FRootKey = kCurrentUserRoot;
    std::filesystem::path FSettingsFile;
    bool FWatchSub = false;
    std::uint32_t FFilter = 0;
    std::uintptr_t FWnd = 0;
    THandleList FWinList;
    std::mutex FWinListLock;

    // The GUI-thread side of queued notices: cleared when the watcher is destroyed, so a notice
    // still in the queue then is dropped.
    struct TLink {
        TRegMonitorThread* Monitor;
    };
    std::shared_ptr<TLink> FLink;
    // The watched part of the store as last read (nothing: the key is missing), and the file's
    // status then; read by Start, then kept by the thread.
    std::optional<std::string> FWatched;
    std::unique_ptr<TFileStatus> FStatus;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    std::string FError;
    int FWakeFd = -1;
    std::thread FThread;
};

// The hidden window: message 2993 raises OnOfficeThemeChange (sender = the window).
class TThemeNotifierWindow : public ui::TWinControl {
public:
    explicit TThemeNotifierWindow(ui::TComponent* owner);
    ui::TNotifyEvent OnOfficeThemeChange;

protected:
    void WndProc(ui::TMessage& message) override;
};

class TThemeNotifier : public ui::TComponent {
public:
    using TNotifyEvent = std::function<void(TThemeNotifier* sender)>;

    explicit TThemeNotifier(ui::TComponent* owner);
    ~TThemeNotifier() override;

    // Listed once however often registered; both do nothing without a watcher.
    void RegisterWindow(std::uintptr_t handle);
    void UnRegisterWindow(std::uintptr_t handle);

    // The watcher (nullptr when Office 12.0 or later is not installed), and the hidden window.
    TRegMonitorThread* RegMonitorThread() const { return FRegMonitorThread.get(); }
    TThemeNotifierWindow* Notifier() const { return FNotifier; }

    // Raised on the GUI thread after the hidden window got message 2993.
    TNotifyEvent OnOfficeThemeChange;

protected:
    void Notification(ui::TComponent* component, ui::TOperation operation) override;

private:
    std::unique_ptr<TRegMonitorThread> FRegMonitorThread;
    TThemeNotifierWindow* FNotifier = nullptr;
};

// The process's notifier, made on the first call. It belongs to the application, not to the
// form of the grid that happened to ask first: a dialog closing must not take away the notices of
// the grids that stay, and a grid without an owner must not leave a watcher behind every form. It
// goes at the application's end (FreeSharedThemeNotifier) or when destroyed; then the next call
// makes a new one.
TThemeNotifier* SharedThemeNotifier();
// Destroys the process's notifier (its watcher stops); run when the application ends.
void FreeSharedThemeNotifier();
TThemeNotifier* FindSharedThemeNotifier();

}  // namespace grid
