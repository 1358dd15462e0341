/*
 * Checks how TComponent handles ownership, free notifications, names, loading and assignment,
 * using a Probe subclass that writes what happens to it into a log. A test builds probes on an
 * owner or on their own, triggers one event and compares the log, so the order of entries is part
 * of what is checked. Probes keep a reference to the log, so a test declares it before them and it
 * outlives their destructors.
 */
#include "platform/component.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace {

// Records what it is told, and when it dies.
class Probe : public TComponent {
 public:
  Probe(TComponent* owner, std::vector<std::string>& log, std::string tag)
      : TComponent(owner), m_log(log), m_tag(std::move(tag)) {}
  // This body runs before the base class destructor, so a component's own entry comes before those
  // of the components it owns and before the notices its going sends out.
  ~Probe() override { m_log.push_back("~" + m_tag); }
  std::string ClassName() const override { return "TProbe"; }
  // Not owned. It is compared by address and set to null when the removal notice for it arrives.
  TComponent* watched = nullptr;
  // Logs every notice of another component, not only the watched one's going.
  bool logNews = false;
  void SetHearing(bool hear) { HearOwnersNews(hear); }

 protected:
  // The base class goes first and passes the notice on to owned components, so a child logs it
  // before its parent does.
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (logNews && component != this)
      m_log.push_back(m_tag + (operation == opInsert ? " heard of " : " heard of no more ") +
                      (component == nullptr ? "?" : component->Name()));
    if (operation == opRemove && component == watched) {
      m_log.push_back(m_tag + " lost " + (component == nullptr ? "?" : "watched"));
      watched = nullptr;
    }
  }
  // Logs after the base class has finished its own part of the loading.
  void Loaded() override {
    TComponent::Loaded();
    m_log.push_back(m_tag + " loaded");
  }

 private:
  std::vector<std::string>& m_log;
  std::string m_tag;
};

TEST(ComponentTest, AnOwnerFreesItsComponentsLastFirst) {
  std::vector<std::string> log;
  {
    Probe owner(nullptr, log, "owner");
    new Probe(&owner, log, "a");
    auto* b = new Probe(&owner, log, "b");
    new Probe(b, log, "b1");
    new Probe(&owner, log, "c");
    // The count covers direct components only: b1 belongs to b, so it is a, b and c.
    EXPECT_EQ(owner.ComponentCount(), 3);
    EXPECT_EQ(b->Owner(), &owner);
  }
  // The order is the reverse of creation, and b1 goes while b is being destroyed, before the turn
  // of a.
  EXPECT_EQ(log, (std::vector<std::string>{"~owner", "~c", "~b", "~b1", "~a"}));
}

TEST(ComponentTest, DeletingAnOwnedComponentEarlyLeavesItsOwner) {
  std::vector<std::string> log;
  Probe owner(nullptr, log, "owner");
  auto* a = new Probe(&owner, log, "a");
  a->SetName("First");
  // The lookup ignores case: "first" finds "First".
  EXPECT_EQ(owner.FindComponent("first"), a);
  delete a;
  EXPECT_EQ(owner.ComponentCount(), 0);
  EXPECT_EQ(owner.FindComponent("First"), nullptr);
}

TEST(ComponentTest, FreeNotificationTellsTheOtherSideOnce) {
  std::vector<std::string> log;
  auto watcher = std::make_unique<Probe>(nullptr, log, "watcher");
  auto target = std::make_unique<Probe>(nullptr, log, "target");
  watcher->watched = target.get();
  watcher->FreeNotification(target.get());
  target.reset();
  EXPECT_EQ(watcher->watched, nullptr);
  // The target's entry comes first because the notice is sent after its derived destructor body
  // has run. A single "lost" entry shows that the notice came once.
  EXPECT_EQ(log, (std::vector<std::string>{"~target", "watcher lost watched"}));
  // Removing the link ends the notifications.
  auto other = std::make_unique<Probe>(nullptr, log, "other");
  watcher->watched = other.get();
  watcher->FreeNotification(other.get());
  watcher->RemoveFreeNotification(other.get());
  other.reset();
  // The pointer keeps its stale value because no notice came to clear it; it may be compared with
  // null here but not followed.
  EXPECT_NE(watcher->watched, nullptr);
}

TEST(ComponentTest, AnOwnerPassesNewsOnOnlyToComponentsThatHearIt) {
  std::vector<std::string> log;
  Probe owner(nullptr, log, "owner");
  auto* listener = new Probe(&owner, log, "listener");
  auto* quiet = new Probe(&owner, log, "quiet");
  auto* quietChild = new Probe(quiet, log, "quietChild");
  auto* watchedSibling = new Probe(&owner, log, "watchedSibling");
  watchedSibling->SetName("W");
  quiet->SetHearing(false);
  quiet->watched = watchedSibling;
  quiet->FreeNotification(watchedSibling);
  // Switched on after the setup, so inserting these probes leaves nothing in the log.
  for (Probe* probe : {listener, quiet, quietChild}) probe->logNews = true;
  EXPECT_TRUE(listener->HearsOwnersNews());
  EXPECT_FALSE(quiet->HearsOwnersNews());

  auto* sibling = new Probe(nullptr, log, "sibling");
  // Named before it is inserted, so the insertion notice can already give the name.
  sibling->SetName("S");
  owner.InsertComponent(sibling);
  delete sibling;
  // The quiet one hears nothing of its siblings, but is told of the one it
  // watches through its own link, once, and passes that on as any notice.
  delete watchedSibling;
  EXPECT_EQ(log, (std::vector<std::string>{"listener heard of S", "~sibling", "listener heard of no more S",
                                           "~watchedSibling", "quietChild heard of no more W",
                                           "quiet heard of no more W", "quiet lost watched",
                                           "listener heard of no more W"}));
  EXPECT_EQ(quiet->watched, nullptr);
}

TEST(ComponentTest, NamesAreIdentifiersUniqueWithinTheOwner) {
  std::vector<std::string> log;
  Probe owner(nullptr, log, "owner");
  auto* a = new Probe(&owner, log, "a");
  auto* b = new Probe(&owner, log, "b");
  a->SetName("Q_Task");
  // Uniqueness ignores case too, so q_task clashes with Q_Task.
  EXPECT_THROW(b->SetName("q_task"), EComponentError);
  EXPECT_THROW(b->SetName("1st"), EComponentError);
  EXPECT_THROW(b->SetName("a b"), EComponentError);
  b->SetName("_Q2");
  EXPECT_EQ(b->Name(), "_Q2");
  // The empty name is accepted and takes the name away again.
  b->SetName("");
  EXPECT_EQ(b->Name(), "");
}

TEST(ComponentTest, EndLoadingCallsLoadedOnEveryComponent) {
  std::vector<std::string> log;
  Probe owner(nullptr, log, "owner");
  auto* a = new Probe(&owner, log, "a");
  owner.BeginLoading();
  EXPECT_TRUE(a->HasState(csReading));
  EXPECT_TRUE(owner.HasState(csLoading));
  owner.EndLoading();
  // The owned component is told before its owner, so an owner's Loaded can count on its components
  // being loaded.
  EXPECT_EQ(log, (std::vector<std::string>{"a loaded", "owner loaded"}));
  EXPECT_FALSE(a->HasState(csLoading));
  EXPECT_FALSE(owner.HasState(csReading));
}

TEST(ComponentTest, AssignBetweenUnrelatedClassesIsRefused) {
  std::vector<std::string> log;
  Probe a(nullptr, log, "a");
  Probe b(nullptr, log, "b");
  try {
    a.Assign(b);
    FAIL();
  } catch (const EConvertError& e) {
    // Both names in the message come from ClassName, which is the same for the two probes.
    EXPECT_STREQ(e.what(), "Cannot assign a TProbe to a TProbe");
  }
}

}  // namespace
}  // namespace platform
