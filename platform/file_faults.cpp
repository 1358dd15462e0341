#include "platform/file_faults.h"

#include <atomic>
#include <limits>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

#include "platform/win_error.h"

namespace platform {
namespace {

struct FaultState {
  std::mutex mutex;
  struct Armed {
    std::uint32_t error;
    int count;  // calls left to fail
    int after;  // calls left to pass first
  };
  std::map<std::pair<std::string, TFileOp>, Armed> armed;
  std::map<std::pair<std::string, TFileOp>, int> calls;
  std::map<std::string, int> callsOfFile;  // every operation
  struct CallFault {
    int index;  // in callsOfFile
    std::uint32_t error;
    bool persistent;
  };
  std::map<std::string, CallFault> callFaults;
  std::map<std::string, std::uint64_t> brokenBelow;  // handles with a smaller serial are broken
  std::map<std::string, std::vector<TRecordedCall>> recorded;
  std::uint64_t nextSequence = 0;
};

std::atomic<bool> g_enabled{false};
std::atomic<std::uint64_t> g_nextSerial{1};

FaultState& State() {
  static FaultState state;
  return state;
}

}  // namespace

void FileFaults::FailNext(const std::string& name, TFileOp op, std::uint32_t error, int count, int after) {
  FaultState& s = State();
  std::lock_guard guard(s.mutex);
  g_enabled = true;
  s.armed[{name, op}] = {error, count, after};
}

void FileFaults::BreakHandles(const std::string& name) {
  FaultState& s = State();
  std::lock_guard guard(s.mutex);
  g_enabled = true;
  s.brokenBelow[name] = g_nextSerial.load();
}

void FileFaults::FailCallAt(const std::string& name, int index, std::uint32_t error, bool persistent) {
  FaultState& s = State();
  std::lock_guard guard(s.mutex);
  g_enabled = true;
  s.callFaults[name] = {s.callsOfFile[name] + index, error, persistent};
}

int FileFaults::Calls(const std::string& name) {
  FaultState& s = State();
  std::lock_guard guard(s.mutex);
  g_enabled = true;
  const auto it = s.callsOfFile.find(name);
  return it == s.callsOfFile.end() ? 0 : it->second;
}

int FileFaults::Calls(const std::string& name, TFileOp op) {
  FaultState& s = State();
  std::lock_guard guard(s.mutex);
  g_enabled = true;
  const auto it = s.calls.find({name, op});
  return it == s.calls.end() ? 0 : it->second;
}

void FileFaults::Record(const std::string& name) {
  FaultState& s = State();
  std::lock_guard guard(s.mutex);
  g_enabled = true;
  s.recorded[name].clear();
}

std::vector<TRecordedCall> FileFaults::Recorded(const std::string& name) {
  FaultState& s = State();
  std::lock_guard guard(s.mutex);
  const auto it = s.recorded.find(name);
  return it == s.recorded.end() ? std::vector<TRecordedCall>{} : it->second;
}

void FileFaults::OnDone(const std::string& name, TFileOp op, std::int64_t position,
                        std::span<const std::byte> bytes) {
  if (!g_enabled.load(std::memory_order_relaxed)) return;
  FaultState& s = State();
  std::lock_guard guard(s.mutex);
  const auto it = s.recorded.find(name);
  if (it == s.recorded.end()) return;
  it->second.push_back({s.nextSequence++, op, position, std::vector<std::byte>(bytes.begin(), bytes.end())});
}

void FileFaults::Reset() {
  FaultState& s = State();
  std::lock_guard guard(s.mutex);
  g_enabled = true;
  s.armed.clear();
  s.calls.clear();
  s.callsOfFile.clear();
  s.callFaults.clear();
  s.brokenBelow.clear();
  s.recorded.clear();
}

std::optional<std::uint32_t> FileFaults::OnCall(const std::string& name, TFileOp op,
                                                std::uint64_t handleSerial) {
  if (!g_enabled.load(std::memory_order_relaxed)) return std::nullopt;
  FaultState& s = State();
  std::lock_guard guard(s.mutex);
  ++s.calls[{name, op}];
  const int index = s.callsOfFile[name]++;
  const auto fault = s.callFaults.find(name);
  if (fault != s.callFaults.end() && fault->second.index == index) {
    const std::uint32_t error = fault->second.error;
    if (fault->second.persistent) s.armed[{name, op}] = {error, std::numeric_limits<int>::max(), 0};
    s.callFaults.erase(fault);
    return error;
  }
  if (op != TFileOp::Open && op != TFileOp::Close && op != TFileOp::Rename) {
    const auto broken = s.brokenBelow.find(name);
    if (broken != s.brokenBelow.end() && handleSerial < broken->second) return kErrorInvalidHandle;
  }
  const auto it = s.armed.find({name, op});
  if (it == s.armed.end()) return std::nullopt;
  if (it->second.after > 0) {
    --it->second.after;
    return std::nullopt;
  }
  const std::uint32_t error = it->second.error;
  if (--it->second.count <= 0) s.armed.erase(it);
  return error;
}

std::uint64_t FileFaults::NewHandleSerial() noexcept {
  return g_nextSerial.fetch_add(1);
}

}  // namespace platform
