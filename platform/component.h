// platform/component.h
// The class library's object roots: TObject, TPersistent (Assign) and
// TComponent (owner, owned components, names, free notifications, Loaded).
//
// Ownership (the class library's, carried over):
//  * A component created with an owner is owned by it: the owner's destructor
//    deletes its components, last first. Deleting an owned component earlier
//    is allowed; it leaves its owner's list. A component without an owner is
//    the creator's to delete (keep it in a std::unique_ptr).
//  * FreeNotification(other) asks for Notification(this, opRemove) when the
//    other component is destroyed; the link works both ways and ends when
//    either side goes. An owner hears of every component inserted into or
//    removed from it (Notification opInsert / opRemove), and passes the news
//    on to the components it owns that hear their owner's news. Every
//    component does, unless it said otherwise with HearOwnersNews(false):
//    one whose only interest in other components is in those it holds a
//    FreeNotification link to (it is told of their going directly) says so,
//    and is then neither told of its siblings coming and going nor passes
//    that news on to what it owns. (A dataset's fields do: a dataset makes
//    and frees them by the dozen on every open and close, and each one told
//    of every other cost the square of their number.)
//  * Destruction order in C++ differs from the class library's: by the time
//    ~TComponent sends its notifications, the derived parts of the dying
//    component are gone. So receivers compare the pointer only, and a derived
//    class that others reach through members (datasets, data sources) cuts
//    those links in its own destructor.
// States: csLoading and csReading are set between BeginLoading and
// EndLoading (the stand-in for reading a stored form); EndLoading calls
// Loaded on the component and every component it owns, which clears them.
// csDestroying is set from the start of destruction (Destroying).
// Errors: EComponentError for an invalid or duplicate name; Assign between
// unrelated classes raises EConvertError "Cannot assign a %s to a %s".
// Threads: components belong to one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exception.h"

namespace platform {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  // The class's name as the class library's messages write it.
  virtual std::string ClassName() const { return "TObject"; }
};

using TNotifyEvent = std::function<void(TObject* sender)>;

class TPersistent : public TObject {
 public:
  std::string ClassName() const override { return "TPersistent"; }
  // Copies source into this object: the source's AssignTo decides; the base
  // raises EConvertError "Cannot assign a %s to a %s".
  virtual void Assign(const TPersistent& source);

 protected:
  friend class TComponent;
  virtual void AssignTo(TPersistent& dest) const;
};

class EComponentError : public Exception {
 public:
  using Exception::Exception;
};

enum TComponentStateFlag : std::uint32_t {
  csLoading = 1u << 0,
  csReading = 1u << 1,
  csWriting = 1u << 2,
  csDestroying = 1u << 3,
  csDesigning = 1u << 4,
  csFreeNotification = 1u << 5,
};
using TComponentState = std::uint32_t;

enum TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  std::string ClassName() const override { return "TComponent"; }

  TComponent* Owner() const noexcept { return m_owner; }
  const std::string& Name() const noexcept { return m_name; }
  // Empty, or an identifier unique among the owner's components (ignoring case).
  virtual void SetName(const std::string& name);

  int ComponentCount() const noexcept { return static_cast<int>(m_components.size()); }
  TComponent* Components(int index) const;
  TComponent* FindComponent(std::string_view name) const;
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);

  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  TComponentState ComponentState() const noexcept { return m_state; }
  bool HasState(TComponentStateFlag flag) const noexcept { return (m_state & flag) != 0; }
  // Marks this component and those it owns as being destroyed.
  void Destroying();
  // Marks this component and those it owns as being designed.
  void SetDesigning(bool value);

  // The stand-in for reading a stored form: properties set between the two
  // calls are "read"; EndLoading then calls Loaded everywhere.
  void BeginLoading();
  void EndLoading();

  std::intptr_t Tag = 0;

  bool HearsOwnersNews() const noexcept { return m_hearsOwnersNews; }
  // Whether another component holds a FreeNotification link with this one.
  bool HasFreeNotifications() const noexcept { return !m_freeNotifies.empty(); }

 protected:
  virtual void Notification(TComponent* component, TOperation operation);
  // Whether the owner passes on news of the components it gains and loses
  // (see Ownership above); true unless set otherwise.
  void HearOwnersNews(bool hear) noexcept { m_hearsOwnersNews = hear; }
  // Called after loading; the base clears csLoading and csReading.
  virtual void Loaded();

 private:
  void LinkTo(TComponent* owner);
  void SetLoadingState(bool loading);
  void CallLoaded();

  TComponent* m_owner = nullptr;
  std::string m_name;
  std::vector<TComponent*> m_components;
  std::vector<TComponent*> m_freeNotifies;
  TComponentState m_state = 0;
  bool m_hearsOwnersNews = true;
};

// True when text is a valid component name (a letter or "_", then letters,
// digits and "_").
bool IsValidIdent(std::string_view text) noexcept;

}  // namespace platform
