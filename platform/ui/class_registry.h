#pragma once
// The framework's by-name class table: libraries register their component classes under their
// names at start-up, so a class can be found (and a component made) from its name alone.
#include "platform/rtl/exceptions.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <typeindex>

namespace ui {

class TComponent;

// A class already registered under the name by another class, or a name not found.
ZELTO_EXCEPTION_CLASS(EClassRegistryError, rtl::Exception);

// Makes a component of the registered class with the given owner; may be empty for a class that
// is only named.
using TComponentFactory = std::function<TComponent*(TComponent* owner)>;

// Registers `type` under `name` (compared without regard to case). Registering the same class
// under the same name again changes nothing; another class under a taken name raises
// EClassRegistryError "A class named <name> already exists" and leaves the table as it was.
void RegisterClass(const QString& name, std::type_index type, TComponentFactory factory = {});
template <typename T>
void RegisterClass(const QString& name) {
    RegisterClass(name, std::type_index(typeid(T)),
                  [](TComponent* owner) -> TComponent* { return new T(owner); });
}
// Removes the name; nothing when it is not registered.
void UnRegisterClass(const QString& name);
// Whether a class is registered under the name.
bool IsClassRegistered(const QString& name);
// The factory of the class registered under the name; EClassRegistryError "Class <name> not
// found" when none is.
TComponentFactory FindClass(const QString& name);
// The registered names, in registration order.
QStringList RegisteredClassNames();

}  // namespace ui
