#include "platform/file_faults.h"

#include <atomic>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

#include "platform/win_error.h"

namespace platform {
namespace {

struct FaultState {
  std::mutex mutex;
  std::map<std::pair<std::string, TFileOp>, std::pair<std::uint32_t, int>> armed;  // error, calls left
  std::map<std::pair<std::string, TFileOp>, int> calls;
  std::map<std::string, std::uint64_t> brokenBelow;  // handles with a smaller serial are broken
};

std::atomic<bool> g_enabled{false};
std::atomic<std::uint64_t> g_nextSerial{1};

FaultState& State() {
  static FaultState state;
  return state;
}

}  // namespace

void FileFaults::FailNext(const std::string& name, TFileOp op, std::uint32_t error, int count) {
  FaultState& s = State();
  std::lock_guard guard(s.mutex);
  g_enabled = true;
  s.armed[{name, op}] = {error, count};
}

void FileFaults::BreakHandles(const std::string& name) {
  FaultState& s = State();
  std::lock_guard guard(s.mutex);
  g_enabled = true;
  s.brokenBelow[name] = g_nextSerial.load();
}

int FileFaults::Calls(const std::string& name, TFileOp op) {
  FaultState& s = State();
  std::lock_guard guard(s.mutex);
  g_enabled = true;
  const auto it = s.calls.find({name, op});
  return it == s.calls.end() ? 0 : it->second;
}

void FileFaults::Reset() {
  FaultState& s = State();
  std::lock_guard guard(s.mutex);
  g_enabled = true;
  s.armed.clear();
  s.calls.clear();
  s.brokenBelow.clear();
}

std::optional<std::uint32_t> FileFaults::OnCall(const std::string& name, TFileOp op,
                                                std::uint64_t handleSerial) {
  if (!g_enabled.load(std::memory_order_relaxed)) return std::nullopt;
  FaultState& s = State();
  std::lock_guard guard(s.mutex);
  ++s.calls[{name, op}];
  if (op != TFileOp::Open && op != TFileOp::Close) {
    const auto broken = s.brokenBelow.find(name);
    if (broken != s.brokenBelow.end() && handleSerial < broken->second) return kErrorInvalidHandle;
  }
  const auto it = s.armed.find({name, op});
  if (it == s.armed.end()) return std::nullopt;
  const std::uint32_t error = it->second.first;
  if (--it->second.second <= 0) s.armed.erase(it);
  return error;
}

std::uint64_t FileFaults::NewHandleSerial() noexcept {
  return g_nextSerial.fetch_add(1);
}

}  // namespace platform
