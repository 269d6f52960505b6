#include "grid/support/theme_notifier.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

#include "grid/support/office_style.h"
#include "platform/os/registry.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"

namespace grid {

namespace fs = std::filesystem;

// ---- THandleList ------------------------------------------------------------------------------

void THandleList::Check(int index, int limit) const {
    if (index < 0 || index >= limit)
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
}

void THandleList::Insert(int index, std::uintptr_t h) {
    Check(index, Count() + 1);
    FItems.insert(FItems.begin() + index, h);
}

void THandleList::Delete(int index) {
    Check(index, Count());
    FItems.erase(FItems.begin() + index);
}

void THandleList::DeleteValue(std::uintptr_t h) {
    auto it = std::find(FItems.begin(), FItems.end(), h);
    if (it != FItems.end()) FItems.erase(it);
}

bool THandleList::HasValue(std::uintptr_t h) const {
    return std::find(FItems.begin(), FItems.end(), h) != FItems.end();
}

std::uintptr_t THandleList::GetInteger(int index) const {
    Check(index, Count());
    return FItems[index];
}

void THandleList::SetInteger(int index, std::uintptr_t h) {
    Check(index, Count());
    FItems[index] = h;
}

// ---- TRegMonitorThread ------------------------------------------------------------------------

// Cheap fingerprint of the file, for the safety check between inotify events.
struct TFileStatus {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtime = 0;
    long long ctime = 0;
    bool operator==(const TFileStatus&) const = default;
};

namespace {

// Length-prefixed, so no name or value can run into the next one.
void Field(std::string& out, const std::string& text) {
    out += std::to_string(text.size());
    out += ':';
    out += text;
}

// What the filter watches of the key at `path` (and of its subtree when `sub`): its values with
// their types and contents, its subkeys' names.
void DescribeKey(os::TRegistry& reg, const std::string& path, const std::string& relative,
                 std::uint32_t filter, bool sub, std::string& out) {
    if (!reg.OpenKeyReadOnly(path)) return;
    if (filter & TRegMonitorThread::REG_NOTIFY_CHANGE_LAST_SET) {
        for (const std::string& name : reg.GetValueNames()) {
            out += 'V';
            Field(out, relative);
            Field(out, name);
            const os::TRegDataType type = reg.GetDataType(name);
            out += std::to_string(static_cast<int>(type));
            switch (type) {
                case os::TRegDataType::rdString:
                case os::TRegDataType::rdExpandString: Field(out, reg.ReadString(name)); break;
                case os::TRegDataType::rdInteger: Field(out, std::to_string(reg.ReadInteger(name))); break;
                case os::TRegDataType::rdBinary: {
                    const std::vector<uint8_t> bytes = reg.ReadBinaryData(name);
                    Field(out, std::string(bytes.begin(), bytes.end()));
                    break;
                }
                default: break;
            }
        }
    }
    const std::vector<std::string> keys = reg.GetKeyNames();
    if (filter & TRegMonitorThread::REG_NOTIFY_CHANGE_NAME)
        for (const std::string& k : keys) {
            out += 'K';
            Field(out, relative + "\\" + k);
        }
    if (sub)
        for (const std::string& k : keys)
            DescribeKey(reg, path + "\\" + k, relative + "\\" + k, filter, sub, out);
}

// The watched part of the store as it is in the file now; nothing when the key is missing.
std::optional<std::string> ReadWatched(const fs::path& file, const std::string& key, std::uint32_t filter,
                                       bool sub) {
    os::TRegistry reg(file);
    if (!reg.KeyExists("\\" + key)) return std::nullopt;
    std::string out;
    DescribeKey(reg, "\\" + key, "", filter, sub, out);
    return out;
}

TFileStatus StatusOf(const fs::path& file) {
    TFileStatus s;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    s.ctime = st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
    return s;
}

// How long the watcher sleeps before looking at the file's status anyway: long while inotify
// reports the changes, short when it could not be set up (then this check is the watcher).
constexpr int kSafetyCheckMs = 1000;
constexpr int kPollingMs = 200;

}  // namespace

TRegMonitorThread::TRegMonitorThread() : FLink(std::make_shared<TLink>(TLink{this})) {}

TRegMonitorThread::~TRegMonitorThread() {
    Stop();
    if (FThread.joinable()) FThread.join();
    FLink->Monitor = nullptr;
    if (FWakeFd >= 0) ::close(FWakeFd);
}

std::uint32_t TRegMonitorThread::Filter() {
    if (FFilter == 0)
        FFilter = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_ATTRIBUTES | REG_NOTIFY_CHANGE_LAST_SET |
                  REG_NOTIFY_CHANGE_SECURITY;
    return FFilter;
}

void TRegMonitorThread::Start() {
    if (FThread.joinable() || FTerminated) return;
    if (FSettingsFile.empty()) FSettingsFile = os::DefaultSettingsFile();
    Filter();
    // The starting point is read here, so every change made after Start counts, however late the
    // thread gets going.
    FStatus = std::make_unique<TFileStatus>(StatusOf(FSettingsFile));
    try {
        FWatched = ReadWatched(FSettingsFile, FKey, FFilter, FWatchSub);
    } catch (...) {
        FWatched.reset();
    }
    FWakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    FThread = std::thread([this] { Execute(); });
}

void TRegMonitorThread::Stop() {
    FTerminated.store(true, std::memory_order_release);
    if (FWakeFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(FWakeFd, &one, sizeof one);
    }
}

std::string TRegMonitorThread::ErrorMessage() const {
    return Finished() ? FError : std::string();
}

void TRegMonitorThread::Execute() {
    // Nothing escapes the thread: a watcher that cannot watch ends and says why.
    try {
        Watch();
    } catch (const std::exception& e) {
        FError = e.what();
    } catch (...) {
        FError = "Unknown exception";
    }
    FFinished.store(true, std::memory_order_release);
}

void TRegMonitorThread::Watch() {
    if (!FWatched) throw rtl::Exception("Unable to open registry key " + FKey);

    // The store replaces its file by renaming a new one over it, so the folder is watched.
    const std::string fileName = FSettingsFile.filename().string();
    int inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    int watch = -1;
    if (inotifyFd >= 0)
        watch = ::inotify_add_watch(inotifyFd, FSettingsFile.parent_path().c_str(),
                                    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE);
    struct TCloser {
        int fd;
        ~TCloser() {
            if (fd >= 0) ::close(fd);
        }
    } closer{inotifyFd};

    // The first pass looks at the file at once: it may have changed since Start.
    for (bool first = true; !FTerminated.load(std::memory_order_acquire); first = false) {
        pollfd fds[2] = {{FWakeFd, POLLIN, 0}, {watch >= 0 ? inotifyFd : -1, POLLIN, 0}};
        if (!first) ::poll(fds, 2, watch >= 0 ? kSafetyCheckMs : kPollingMs);
        if (FTerminated.load(std::memory_order_acquire)) break;

        bool touched = false;
        if (fds[1].revents & POLLIN) {
            alignas(inotify_event) char buffer[4096];
            ssize_t n;
            while ((n = ::read(inotifyFd, buffer, sizeof buffer)) > 0) {
                for (ssize_t at = 0; at < n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    if (event->mask & IN_IGNORED) watch = -1;  // the folder went: poll from now on
                    if (event->len > 0 && fileName == event->name) touched = true;
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
        }
        const TFileStatus now = StatusOf(FSettingsFile);
        if (!touched && now == *FStatus) continue;
        std::optional<std::string> reading;
        try {
            reading = ReadWatched(FSettingsFile, FKey, FFilter, FWatchSub);
        } catch (...) {
            continue;  // read again at the next change or check
        }
        *FStatus = now;
        if (reading == FWatched) continue;
        FWatched = std::move(reading);
        Changed();
    }
}

void TRegMonitorThread::Changed() {
    // Windows belong to the GUI thread: the notice is queued there, never sent from here.
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    std::shared_ptr<TLink> link = FLink;
    QMetaObject::invokeMethod(
        app,
        [link] {
            if (link->Monitor) ui::Guard([&] { link->Monitor->NotifyWindows(); });
        },
        Qt::QueuedConnection);
}

void TRegMonitorThread::NotifyWindows() {
    // A handler may destroy the notifier (and this watcher) during a send: the link tells, and the
    // key path is a copy that stays valid for every send.
    const std::shared_ptr<TLink> link = FLink;
    const std::string path = FKey;
    const ui::WPARAM root = FRootKey;
    auto send = [&](std::uintptr_t handle) {
        if (ui::TWinControl* window = ui::FindControl(handle))
            ui::SendMessage(window, WM_OFFICETHEMECHANGED, root, reinterpret_cast<ui::LPARAM>(path.c_str()));
    };
    if (FWnd != 0) send(FWnd);
    for (int i = 0; link->Monitor != nullptr; ++i) {
        std::uintptr_t handle;
        {
            std::lock_guard<std::mutex> lock(FWinListLock);
            if (i >= FWinList.Count()) break;
            handle = FWinList.GetInteger(i);
        }
        send(handle);
    }
}

// ---- TThemeNotifierWindow ---------------------------------------------------------------------

TThemeNotifierWindow::TThemeNotifierWindow(ui::TComponent* owner) : TWinControl(owner) {}

void TThemeNotifierWindow::WndProc(ui::TMessage& message) {
    if (message.Msg == WM_OFFICETHEMECHANGED && OnOfficeThemeChange) OnOfficeThemeChange(this);
    TWinControl::WndProc(message);
}

// ---- TThemeNotifier ---------------------------------------------------------------------------

namespace {
TThemeNotifier* gSharedNotifier = nullptr;
}

TThemeNotifier::TThemeNotifier(ui::TComponent* owner) : TComponent(owner) {
    if (owner != nullptr && (owner->ComponentState() & ui::csDesigning)) return;
    const int version = InstalledOfficeVersion();
    if (version < 1 || version > 3) return;

    FNotifier = new TThemeNotifierWindow(this);
    FNotifier->SetVisible(false);
    if (auto* parent = dynamic_cast<ui::TWinControl*>(owner)) FNotifier->SetParent(parent);
    FNotifier->OnOfficeThemeChange = [this](ui::TControl*) {
        if (OnOfficeThemeChange) OnOfficeThemeChange(this);
    };

    static const char* const keys[] = {
        "Software\\Microsoft\\Office\\12.0\\Common",
        "Software\\Microsoft\\Office\\14.0\\Common",
        "Software\\Microsoft\\Office\\15.0\\Common",
    };
    FRegMonitorThread = std::make_unique<TRegMonitorThread>();
    FRegMonitorThread->SetWnd(ui::HandleOf(FNotifier));
    FRegMonitorThread->SetFilter(TRegMonitorThread::REG_NOTIFY_CHANGE_LAST_SET);
    FRegMonitorThread->SetKey(keys[version - 1]);
    FRegMonitorThread->SetRootKey(kCurrentUserRoot);
    FRegMonitorThread->SetWatchSub(true);
    FRegMonitorThread->SetSettingsFile(os::DefaultSettingsFile());
    FRegMonitorThread->Start();
}

TThemeNotifier::~TThemeNotifier() {
    FRegMonitorThread.reset();  // stops the watcher and waits for it
    if (gSharedNotifier == this) gSharedNotifier = nullptr;
    // Gone already when its parent was destroyed first (Notification cleared it).
    delete std::exchange(FNotifier, nullptr);
}

void TThemeNotifier::Notification(ui::TComponent* component, ui::TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == ui::opRemove && component == FNotifier) FNotifier = nullptr;
}

void TThemeNotifier::RegisterWindow(std::uintptr_t handle) {
    if (!FRegMonitorThread) return;
    std::lock_guard<std::mutex> lock(FRegMonitorThread->WinListLock());
    if (!FRegMonitorThread->WinList().HasValue(handle)) FRegMonitorThread->WinList().Add(handle);
}

void TThemeNotifier::UnRegisterWindow(std::uintptr_t handle) {
    if (!FRegMonitorThread) return;
    std::lock_guard<std::mutex> lock(FRegMonitorThread->WinListLock());
    FRegMonitorThread->WinList().DeleteValue(handle);
}

TThemeNotifier* SharedThemeNotifier() {
    if (gSharedNotifier != nullptr) return gSharedNotifier;
    // Freed while the application still exists, before the windows its hidden window stands on.
    static bool freedAtEnd = false;
    if (!freedAtEnd && QCoreApplication::instance()) {
        qAddPostRoutine(FreeSharedThemeNotifier);
        freedAtEnd = true;
    }
    gSharedNotifier = new TThemeNotifier(nullptr);
    return gSharedNotifier;
}

void FreeSharedThemeNotifier() {
    delete gSharedNotifier;  // its destructor forgets it
}

TThemeNotifier* FindSharedThemeNotifier() {
    return gSharedNotifier;
}

}  // namespace grid
