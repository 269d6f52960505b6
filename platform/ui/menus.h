#pragma once
// Pop-up menus: items with captions and click handlers, shown at a screen point through a
// replaceable chooser (a QMenu in production; tests script the choice).
#include "platform/ui/controls.h"

#include <QImage>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

class TImageList;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;
    QString Caption;  // "-" is a separator; "&" marks the mnemonic
    bool Enabled = true;
    bool Visible = true;
    bool Checked = false;
    // The picture of the menu's Images shown beside the caption; -1 for none.
    int ImageIndex = -1;
    TNotifyEvent OnClick;
    // Sub-items (owned).
    int Count() const { return static_cast<int>(FItems.size()); }
    TMenuItem* Items(int index) const;
    TMenuItem* Add(const QString& caption, TNotifyEvent onClick = {});
    TMenuItem* Parent() const { return FParent; }
    bool IsLine() const { return Caption == QStringLiteral("-"); }
    // Fires OnClick (only for an enabled, visible item).
    virtual void Click();

private:
    std::vector<std::unique_ptr<TMenuItem>> FItems;
    TMenuItem* FParent = nullptr;
};

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* owner);
    TMenuItem& Items() { return FItems; }
    // The pictures of the items' ImageIndex; not owned (the menu's owner keeps it alive).
    TImageList* Images = nullptr;
    // The picture an item shows: its ImageIndex in Images; a null image for none.
    QImage ItemImage(const TMenuItem& item) const;
    // The control whose right click opened the menu (while it is open and after).
    TControl* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TControl* c);
    // Shows the menu at a screen point; the chosen item's OnClick fires, nothing on Esc.
    virtual void Popup(int x, int y);
    TNotifyEvent OnPopup;  // before the items are offered (sender: the popup component)

protected:
    void Notification(TComponent* component, TOperation operation) override;
    bool RefersTo(const TComponent* c) const override { return c == FPopupComponent; }

private:
    TMenuItem FItems;
    TControl* FPopupComponent = nullptr;
};

// Picks an item of a menu shown at a screen point; nullptr when the user cancels.
using TMenuChooser = std::function<TMenuItem*(TPopupMenu& menu, TPoint screen)>;
// Installs a chooser (an empty function: back to the QMenu); returns the previous one.
TMenuChooser SetMenuChooser(TMenuChooser chooser);

}  // namespace ui
