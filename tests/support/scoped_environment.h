// tests/support/scoped_environment.h
// TScopedEnvironment: an environment variable set for one scope and put
// back as it was (unset again when it was unset), however the test ends.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace zelvane::test {

class TScopedEnvironment {
 public:
  TScopedEnvironment(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_saved = old;
    setenv(name, value.c_str(), 1);
  }
  ~TScopedEnvironment() {
    if (m_saved) {
      setenv(m_name.c_str(), m_saved->c_str(), 1);
    } else {
      unsetenv(m_name.c_str());
    }
  }
  TScopedEnvironment(const TScopedEnvironment&) = delete;
  TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_saved;
};

}  // namespace zelvane::test
