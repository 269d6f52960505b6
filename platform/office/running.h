#pragma once
// The process-wide table of started office applications, standing for the servers other programs
// reach: Start makes one that runs until it is removed (by its Quit); Active gives the one started
// first that still runs.
#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace office {

template <class App>
class RunningApplications {
public:
    static std::shared_ptr<App> Start() {
        auto app = std::make_shared<App>();
        Table& t = Instance();
        std::lock_guard guard(t.lock);
        t.apps.push_back(app);
        return app;
    }
    static std::shared_ptr<App> Active() {
        Table& t = Instance();
        std::lock_guard guard(t.lock);
        return t.apps.empty() ? nullptr : t.apps.front();
    }
    static void Remove(const App* app) {
        Table& t = Instance();
        std::lock_guard guard(t.lock);
        std::erase_if(t.apps, [app](const auto& a) { return a.get() == app; });
    }

private:
    struct Table {
        std::mutex lock;
        std::vector<std::shared_ptr<App>> apps;
    };
    static Table& Instance() {
        static Table table;
        return table;
    }
};

}  // namespace office
