// platform/component.cpp
#include "platform/component.h"

#include <algorithm>

#include "platform/collation.h"
#include "platform/format.h"

namespace platform {
namespace {

// The clash checks and FindComponent share this test, so two names that count as a clash are also
// found by the same lookup.
bool SameName(std::string_view a, std::string_view b) { return SameTextIgnoringCaseA(a, b); }

// Takes out each occurrence, keeps the order of the rest and does nothing if the item is absent.
// It does not delete the component.
void Erase(std::vector<TComponent*>& list, TComponent* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

// Plain ASCII ranges keep the answer independent of the locale. "Edit_1" passes; "1Edit" and the
// empty text do not.
bool IsValidIdent(std::string_view text) noexcept {
  if (text.empty()) return false;
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!letter(text.front())) return false;
  return std::all_of(text.begin(), text.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

// The source does the copying, since it knows its own contents. A source that reaches the base
// AssignTo ends in an EConvertError naming both classes.
void TPersistent::Assign(const TPersistent& source) { source.AssignTo(*this); }

void TPersistent::AssignTo(TPersistent& dest) const {
  throw EConvertError(Format("Cannot assign a %s to a %s", {ClassName(), dest.ClassName()}));
}

// The owner's Notification runs here while the derived part of this object is not yet constructed,
// and its name is still empty.
TComponent::TComponent(TComponent* owner) {
  if (owner != nullptr) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Marks the whole owned tree before anyone is told, so receivers can see that it is going away.
  Destroying();
  // Receivers may cut their own links while being told: walk a copy.
  const std::vector<TComponent*> notifies = m_freeNotifies;
  for (auto it = notifies.rbegin(); it != notifies.rend(); ++it) {
    TComponent* other = *it;
    // An earlier receiver may have cut this link or destroyed that component, so the live list
    // decides whether the copied pointer may still be used.
    if (std::find(m_freeNotifies.begin(), m_freeNotifies.end(), other) == m_freeNotifies.end()) continue;
    // Both directions are cut before the call, so the other side holds no link back to this object
    // while it reacts.
    Erase(m_freeNotifies, other);
    Erase(other->m_freeNotifies, this);
    other->Notification(this, opRemove);
  }
  while (!m_components.empty()) {
    TComponent* last = m_components.back();
    // Deleting it runs its destructor, which leaves this owner's list.
    delete last;
  }
  if (m_owner != nullptr) m_owner->RemoveComponent(this);
}

void TComponent::SetName(const std::string& name) {
  // The comparison is exact, so a change of case alone goes through; the sibling check below skips
  // this component itself.
  if (name == m_name) return;
  if (!name.empty() && !IsValidIdent(name))
    throw EComponentError(Format("'%s' is not a valid component name", {name}));
  // Unnamed components may share an owner in any number. The checks throw before m_name changes,
  // so a refused name leaves the old one.
  if (!name.empty() && m_owner != nullptr) {
    for (TComponent* sibling : m_owner->m_components)
      if (sibling != this && SameName(sibling->m_name, name))
        throw EComponentError(Format("A component named %s already exists", {name}));
  }
  m_name = name;
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw EComponentError(Format("List index out of bounds (%d)", {index}));
  return m_components[static_cast<std::size_t>(index)];
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  // Without this test an empty name would match the first unnamed component.
  if (name.empty()) return nullptr;
  for (TComponent* component : m_components)
    if (SameName(component->m_name, name)) return component;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  if (component == nullptr || component->m_owner == this) return;
  // Checked before leaving the old owner, so a name clash leaves the component where it was.
  if (!component->m_name.empty() && FindComponent(component->m_name) != nullptr)
    throw EComponentError(Format("A component named %s already exists", {component->m_name}));
  if (component->m_owner != nullptr) component->m_owner->RemoveComponent(component);
  component->LinkTo(this);
  // Design state is only switched on here; moving to an owner that is not designing does not clear
  // it.
  if (HasState(csDesigning)) component->SetDesigning(true);
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (component == nullptr || component->m_owner != this) return;
  // Sent while the component is still in the list with its owner set; the links are cut
  // afterwards.
  Notification(component, opRemove);
  Erase(m_components, component);
  component->m_owner = nullptr;
}

void TComponent::LinkTo(TComponent* owner) {
  m_owner = owner;
  owner->m_components.push_back(this);
}

// The link is kept on both sides, so whichever component is destroyed first tells the other. Both
// lists change together, which is why looking in one is enough to avoid duplicates.
void TComponent::FreeNotification(TComponent* component) {
  if (component == nullptr || component == this) return;
  if (std::find(m_freeNotifies.begin(), m_freeNotifies.end(), component) == m_freeNotifies.end()) {
    m_freeNotifies.push_back(component);
    component->m_freeNotifies.push_back(this);
  }
  m_state |= csFreeNotification;
  component->m_state |= csFreeNotification;
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  Erase(m_freeNotifies, component);
  if (component != nullptr) Erase(component->m_freeNotifies, this);
}

void TComponent::Destroying() {
  // Stops a second walk when an owned component's destructor calls this again after its owner has
  // marked it.
  if (HasState(csDestroying)) return;
  m_state |= csDestroying;
  for (TComponent* component : m_components) component->Destroying();
}

void TComponent::SetDesigning(bool value) {
  if (value) {
    m_state |= csDesigning;
  } else {
    m_state &= ~static_cast<TComponentState>(csDesigning);
  }
  for (TComponent* component : m_components) component->SetDesigning(value);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component != nullptr) RemoveFreeNotification(component);
  // A component told may delete others of this owner: walk by index, from the end.
  for (std::size_t i = m_components.size(); i-- > 0;) {
    // If a call at i = 4 shrinks five components to two, indexes 3 and 2 are skipped and the walk
    // goes on at 1.
    if (i >= m_components.size()) continue;
    TComponent* owned = m_components[i];
    // A component that does not listen also keeps the news from those it owns.
    if (owned->m_hearsOwnersNews) owned->Notification(component, operation);
  }
}

void TComponent::BeginLoading() { SetLoadingState(true); }

void TComponent::EndLoading() {
  // Clears csReading through the whole tree before the first Loaded runs; csLoading stays set
  // because CallLoaded uses it to choose whom to call.
  SetLoadingState(false);
  CallLoaded();
}

void TComponent::SetLoadingState(bool loading) {
  if (loading) {
    m_state |= csLoading | csReading;
  } else {
    m_state &= ~static_cast<TComponentState>(csReading);
  }
  for (TComponent* component : m_components) component->SetLoadingState(loading);
}

void TComponent::CallLoaded() {
  // Owned components first is the class library's order after a form is read.
  const std::vector<TComponent*> owned = m_components;
  // Walking a copy keeps the loop valid when a Loaded adds components to this owner.
  for (TComponent* component : owned)
    if (component->HasState(csLoading)) component->CallLoaded();
  if (HasState(csLoading)) Loaded();
}

// Clearing csLoading keeps a later CallLoaded from calling this again, so an override has to call
// this version too.
void TComponent::Loaded() { m_state &= ~static_cast<TComponentState>(csLoading | csReading); }

}  // namespace platform
