/*
 * Keeps one process-wide list of class names with their types and factories, searched from the
 * front without regard to case. Registration goes through the same search as lookup, so a name
 * cannot enter twice.
 */
#include "platform/ui/class_registry.h"

#include <vector>

namespace ui {

namespace {

struct TClassEntry {
    QString Name;
    std::type_index Type;
    TComponentFactory Factory;
};

// Built on first use, so a registration made while other static objects are being constructed
// still finds a table.
std::vector<TClassEntry>& Table() {
    static std::vector<TClassEntry> table;
    return table;
}

// The pointer is good until the table next grows or shrinks, since the entries live in a vector.
TClassEntry* Find(const QString& name) {
    for (TClassEntry& e : Table())
        if (e.Name.compare(name, Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
}

}  // namespace

void RegisterClass(const QString& name, std::type_index type, TComponentFactory factory) {
    if (TClassEntry* e = Find(name)) {
        // The entry first made stays as it is, its factory included.
        if (e->Type == type) return;
        throw EClassRegistryError("A class named " + name.toStdString() + " already exists");
    }
    Table().push_back({name, type, std::move(factory)});
}

void UnRegisterClass(const QString& name) {
    auto& t = Table();
    for (auto it = t.begin(); it != t.end(); ++it)
        if (it->Name.compare(name, Qt::CaseInsensitive) == 0) {
            t.erase(it);
            return;
        }
}

bool IsClassRegistered(const QString& name) {
    return Find(name) != nullptr;
}

TComponentFactory FindClass(const QString& name) {
    // The factory returned may be empty, so callers must test it before calling.
    if (TClassEntry* e = Find(name)) return e->Factory;
    throw EClassRegistryError("Class " + name.toStdString() + " not found");
}

QStringList RegisteredClassNames() {
    QStringList names;
    for (const TClassEntry& e : Table()) names << e.Name;
    return names;
}

}  // namespace ui
