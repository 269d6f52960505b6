#include "platform/ui/messages.h"

#include <map>
#include <vector>

namespace ui {

namespace {

// The one table of registered names: window messages and clipboard formats draw their numbers
// from it, names compared without regard to case, the name kept as first given.
struct TRegisteredNames {
    std::map<QString, std::uint32_t> ByName;
    std::vector<QString> Names;  // index = number - 0xC000
};

TRegisteredNames& Registered() {
    static TRegisteredNames table;
    return table;
}

std::uint32_t RegisterName(const QString& name) {
    // An empty name is neither a message nor a format.
    if (name.isEmpty()) return 0;
    TRegisteredNames& t = Registered();
    const QString key = name.toCaseFolded();
    auto it = t.ByName.find(key);
    if (it != t.ByName.end()) return it->second;
    const std::uint32_t next = 0xC000 + static_cast<std::uint32_t>(t.Names.size());
    if (next > 0xFFFF) return 0;  // the range is used up, as the window system reports it
    t.ByName[key] = next;
    t.Names.push_back(name);
    return next;
}

}  // namespace

std::uint32_t RegisterWindowMessage(const QString& name) {
    return RegisterName(name);
}

std::uint32_t RegisterClipboardFormat(const QString& name) {
    return RegisterName(name);
}

QString GetClipboardFormatName(std::uint32_t format) {
    const TRegisteredNames& t = Registered();
    if (format < 0xC000 || format - 0xC000 >= t.Names.size()) return {};
    return t.Names[format - 0xC000];
}

}  // namespace ui
