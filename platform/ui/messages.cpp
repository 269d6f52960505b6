#include "platform/ui/messages.h"

#include <map>

namespace ui {

std::uint32_t RegisterWindowMessage(const QString& name) {
    // Names compare without regard to case; an empty name is not a message.
    static std::map<QString, std::uint32_t> registered;
    static std::uint32_t next = 0xC000;
    if (name.isEmpty()) return 0;
    const QString key = name.toCaseFolded();
    auto it = registered.find(key);
    if (it != registered.end()) return it->second;
    if (next > 0xFFFF) return 0;  // the range is used up, as the window system reports it
    registered[key] = next;
    return next++;
}

}  // namespace ui
