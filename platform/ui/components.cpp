/*
 * Keeps the ownership tree of components and the links that tell one component when another goes
 * away. An owner deletes what it owns, and insertions and removals are passed down the tree
 * through Notification so that references can be dropped. The links in FFreeNotifies are kept on
 * both sides, so whichever component is destroyed first can take itself off the other's list
 * before notifying it.
 */
#include "platform/ui/controls.h"

#include <algorithm>

namespace ui {

TComponent::TComponent(TComponent* owner) {
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    FComponentState |= csDestroying;
    // Everybody holding a reference hears about it first, then what we own goes.
    const std::vector<TComponent*> notifies = FFreeNotifies;
    // Emptied before the calls below: a handler that removes its link again finds nothing left to
    // undo.
    FFreeNotifies.clear();
    for (TComponent* c : notifies) {
        auto& theirs = c->FFreeNotifies;
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
        c->Notification(this, opRemove);
    }
    DestroyComponents();
    if (FOwner) FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount()) return nullptr;
    return FComponents[static_cast<std::size_t>(index)];
}

void TComponent::FreeNotification(TComponent* other) {
    if (!other || other == this) return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), other) == FFreeNotifies.end())
        FFreeNotifies.push_back(other);
    if (std::find(other->FFreeNotifies.begin(), other->FFreeNotifies.end(), this) ==
        other->FFreeNotifies.end())
        other->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* other) {
    if (!other) return;
    FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), other), FFreeNotifies.end());
    other->FFreeNotifies.erase(std::remove(other->FFreeNotifies.begin(), other->FFreeNotifies.end(), this),
                               other->FFreeNotifies.end());
}

// The link serves both directions, so it stays as long as either component still refers to the
// other.
void TComponent::ReleaseFreeNotification(TComponent* other) {
    if (!other || RefersTo(other) || other->RefersTo(this)) return;
    RemoveFreeNotification(other);
}

void TComponent::InsertComponent(TComponent* c) {
    if (!c || c->FOwner == this) return;
    if (c->FOwner) c->FOwner->RemoveComponent(c);
    FComponents.push_back(c);
    c->FOwner = this;
    Notification(c, opInsert);
}

void TComponent::RemoveComponent(TComponent* c) {
    auto it = std::find(FComponents.begin(), FComponents.end(), c);
    if (it == FComponents.end()) return;
    FComponents.erase(it);
    c->FOwner = nullptr;
    if (!(FComponentState & csDestroying)) Notification(c, opRemove);
}

void TComponent::DestroyComponents() {
    // Goes from the last inserted to the first. Each component is taken off the list and loses its
    // owner before the delete, so its destructor does not call RemoveComponent on this one.
    while (!FComponents.empty()) {
        TComponent* c = FComponents.back();
        FComponents.pop_back();
        c->FOwner = nullptr;
        delete c;
    }
}

void TComponent::Loaded() {
    FComponentState &= ~csLoading;
}

void TComponent::SetDesigning(bool on) {
    SetComponentState(csDesigning, on);
    for (TComponent* c : FComponents) c->SetDesigning(on);
}

// The owner passes removals on to everything it owns, so siblings drop their references too.
void TComponent::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove && component) RemoveFreeNotification(component);
    // Walks a copy, because a handler may insert or remove components.
    for (TComponent* c : std::vector<TComponent*>(FComponents))
        if (c != component) c->Notification(component, operation);
}

}  // namespace ui
