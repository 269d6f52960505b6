#pragma once
// The kernel's test harness: the shared offscreen driver (platform/ui/testing/harness.h) and the
// kernel tests' own recording control.
#include "platform/ui/testing/harness.h"

#include <QKeyEvent>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace uitest {

// A custom control that records the messages it is asked to watch, in a log it may share with
// others, and paints through a replaceable function.
class TLogControl : public ui::TCustomControl {
public:
    explicit TLogControl(ui::TComponent* owner, std::vector<std::string>* sharedLog = nullptr);
    std::vector<ui::TMessage> Messages;  // every watched message, in order
    std::set<std::uint32_t> Watched;
    std::uint32_t DlgCode = 0;
    std::function<void(ui::TCanvas&)> OnPaint;
    std::function<void(ui::TMessage&)> Before;  // runs before the inherited handling
    std::vector<std::string>* Log;
    std::vector<ui::TMessage> Of(std::uint32_t msg) const;
    void WndProc(ui::TMessage& m) override;
    using ui::TWinControl::PaintInvalid;

protected:
    void Paint() override;
};

std::string Name(std::uint32_t msg);

}  // namespace uitest
