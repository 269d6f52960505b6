#pragma once
// The editing code's one scope guard: an action run on every way out of a scope, an exception
// included. TValueScope is its use for a flag or option set for one step and given its old value
// back afterwards.
#include <utility>

namespace grid {

template <typename F>
class [[nodiscard]] TScopeExit {
public:
    explicit TScopeExit(F action) : FAction(std::move(action)) {}
    ~TScopeExit() { FAction(); }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

private:
    F FAction;
};

template <typename T>
struct TValueRestore {
    T& Target;
    T Old;
    void operator()() const { Target = Old; }
};

template <typename T>
class [[nodiscard]] TValueScope : public TScopeExit<TValueRestore<T>> {
public:
    TValueScope(T& target, T value) : TScopeExit<TValueRestore<T>>(TValueRestore<T>{target, target}) {
        target = std::move(value);
    }
};

}  // namespace grid
