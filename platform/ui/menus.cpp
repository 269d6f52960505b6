/*
 * Runs pop-up menus from the right click to the click handler. WM_CONTEXTMENU climbs the parents
 * until a control has a menu; that control becomes the menu's popup component, and Popup then
 * fires OnPopup, has the installed chooser pick an item and clicks it. The chooser is one function
 * for the whole process. Controls and menus point at each other without owning, so each side asks
 * to be told of the other's removal and clears its pointer then.
 */
#include "platform/ui/menus.h"

#include <utility>

#include "platform/ui/application.h"
#include "platform/ui/image_list.h"
#include "platform/ui/window_messages.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <map>

namespace ui {

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}
TMenuItem::~TMenuItem() = default;

TMenuItem* TMenuItem::Items(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return FItems[static_cast<std::size_t>(index)].get();
}

// The item gets no component owner because the unique_ptr in FItems owns it. The returned pointer
// stays good when the vector grows, since only the unique_ptrs move.
TMenuItem* TMenuItem::Add(const QString& caption, TNotifyEvent onClick) {
    auto item = std::make_unique<TMenuItem>(nullptr);
    item->Caption = caption;
    item->OnClick = std::move(onClick);
    item->FParent = this;
    FItems.push_back(std::move(item));
    return FItems.back().get();
}

void TMenuItem::Click() {
    if (Enabled && Visible && OnClick) OnClick(nullptr);
}

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), FItems(nullptr) {}

void TPopupMenu::SetPopupComponent(TControl* c) {
    if (c == FPopupComponent) return;
    // The field changes before the release, so that RefersTo no longer answers true for the old
    // control.
    TControl* old = std::exchange(FPopupComponent, c);
    if (old) old->ReleaseFreeNotification(this);
    if (c) c->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == FPopupComponent) FPopupComponent = nullptr;
}

QImage TPopupMenu::ItemImage(const TMenuItem& item) const {
    if (!Images || item.ImageIndex < 0 || item.ImageIndex >= Images->Count()) return {};
    return Images->Image(item.ImageIndex);
}

namespace {

// The production chooser: a QMenu run at the point (never a kernel form: the menu's own loop
// ends before any handler of ours runs).
TMenuItem* ChooseWithQMenu(TPopupMenu& menu, TPoint screen) {
    QMenu qmenu;
    // Leads from the chosen action back to its item. Separators and sub-menu captions are not
    // entered, so they can never be the result.
    std::map<QAction*, TMenuItem*> actions;
    std::function<void(QMenu&, TMenuItem&)> fill = [&](QMenu& into, TMenuItem& parent) {
        for (int i = 0; i < parent.Count(); ++i) {
            TMenuItem* item = parent.Items(i);
            // Skipping a hidden item also leaves out its sub-items.
            if (!item->Visible) continue;
            if (item->IsLine()) {
                into.addSeparator();
            } else if (item->Count() > 0) {
                QMenu* sub = into.addMenu(item->Caption);
                sub->setEnabled(item->Enabled);
                fill(*sub, *item);
            } else {
                QAction* a = into.addAction(item->Caption);
                if (const QImage image = menu.ItemImage(*item); !image.isNull())
                    a->setIcon(QIcon(QPixmap::fromImage(image)));
                a->setEnabled(item->Enabled);
                // Only a checked item is made checkable, as QAction ignores setChecked otherwise.
                a->setCheckable(item->Checked);
                a->setChecked(item->Checked);
                actions[a] = item;
            }
        }
    };
    fill(qmenu, menu.Items());
    // Blocks until the menu closes and gives null on cancel; null is no key of the map, so the
    // lookup then ends in nullptr.
    QAction* chosen = qmenu.exec(QPoint(screen.X, screen.Y));
    auto it = actions.find(chosen);
    return it == actions.end() ? nullptr : it->second;
}

TMenuChooser& Chooser() {
    static TMenuChooser chooser = ChooseWithQMenu;
    return chooser;
}

}  // namespace

TMenuChooser SetMenuChooser(TMenuChooser chooser) {
    TMenuChooser old = std::move(Chooser());
    // An empty function is replaced here, so Popup can call the chooser without testing it.
    Chooser() = chooser ? std::move(chooser) : TMenuChooser(ChooseWithQMenu);
    return old;
}

void TPopupMenu::Popup(int x, int y) {
    // Comes before the chooser reads the items, so the handler can still add, hide or disable
    // some.
    if (OnPopup) OnPopup(FPopupComponent);
    TMenuItem* chosen = Chooser()(*this, {x, y});
    if (!chosen) return;
    // The choice must be an item of this menu: a chooser cannot hand back a stray pointer.
    std::function<bool(TMenuItem&)> holds = [&](TMenuItem& parent) {
        // Compares addresses only; chosen is not dereferenced until it has been found in the tree.
        for (int i = 0; i < parent.Count(); ++i)
            if (parent.Items(i) == chosen || holds(*parent.Items(i))) return true;
        return false;
    };
    if (holds(FItems) && chosen->Count() == 0 && !chosen->IsLine()) chosen->Click();
}

// ---- the control's side -----------------------------------------------------------------------

void TControl::SetPopupMenu(TPopupMenu* menu) {
    if (menu == FPopupMenu) return;
    TPopupMenu* old = std::exchange(FPopupMenu, menu);
    // Another property of this control may still refer to the old menu.
    if (old) old->ReleaseFreeNotification(this);
    if (menu) menu->FreeNotification(this);
}

bool TControl::RefersTo(const TComponent* c) const {
    return c == FPopupMenu || TComponent::RefersTo(c);
}

void TControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == FPopupMenu) FPopupMenu = nullptr;
}

// The control's menu, or the request goes up to the parent (the window system's default).
void TControl::WMContextMenu(TMessage& m) {
    // A result other than 0 means the request has already been answered.
    if (m.Result != 0) return;
    if (FPopupMenu) {
        // Must precede Popup, which hands this control to OnPopup as the sender.
        FPopupMenu->SetPopupComponent(this);
        FPopupMenu->Popup(XFromLParam(m.LParam), YFromLParam(m.LParam));
        m.Result = 1;
        return;
    }
    // The point is in screen coordinates, so it goes up unchanged.
    if (FParent) m.Result = FParent->Perform(WM_CONTEXTMENU, m.WParam, m.LParam);
}

}  // namespace ui
