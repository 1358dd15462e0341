/*
 * Keeps one registered host pointer and hands out a shared do-nothing host while that pointer is
 * null, so callers of ExchangeHost get a usable reference without a null check.
 */
#include "exchange/exchange_host.h"

namespace zelvane {
namespace {

TExchangeHost*& Registered() {
  static TExchangeHost* host = nullptr;
  return host;
}

}  // namespace

TExchangeHost& ExchangeHost() {
  static TExchangeHost quiet;
  TExchangeHost* host = Registered();
  return host != nullptr ? *host : quiet;
}

void SetExchangeHost(TExchangeHost* host) {
  Registered() = host;
}

TScopedExchangeHost::TScopedExchangeHost(TExchangeHost* host) : m_previous(Registered()) {
  Registered() = host;
}

TScopedExchangeHost::~TScopedExchangeHost() {
  Registered() = m_previous;
}

}  // namespace zelvane
