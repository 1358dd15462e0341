#include "engine/sql/parse/lexer.h"

#include <cstdint>

namespace vsx {

TVSXLexer::TVSXLexer(std::string_view text, const TVSXSQLParams* params) : m_text(text) {
  Tokenize(params);
  m_currentCommand = -1;
  for (TSQLCommand& command : m_commands) command.Position = 0;
}

TVSXLexer::~TVSXLexer() = default;

TSQLCommand* TVSXLexer::Current() noexcept {
  if (m_currentCommand < 0 || m_currentCommand >= CommandCount()) return nullptr;
  return &m_commands[static_cast<std::size_t>(m_currentCommand)];
}

const TSQLCommand* TVSXLexer::Current() const noexcept {
  return const_cast<TVSXLexer*>(this)->Current();
}

TVSXVariant* TVSXLexer::Keep(std::unique_ptr<TVSXVariant> value) {
  m_values.push_back(std::move(value));
  return m_values.back().get();
}

bool TVSXLexer::NextCommand() noexcept {
  if (m_currentCommand + 1 < CommandCount()) {
    ++m_currentCommand;
    return true;
  }
  // Past the last statement no token is current any more.
  m_currentCommand = CommandCount();
  return false;
}

namespace {

bool TokenAt(const TSQLCommand* command, std::int32_t position, TToken& token) {
  if (command == nullptr || position < 0 || position >= command->Count()) {
    token = TToken{};
    return false;
  }
  token = command->Tokens[static_cast<std::size_t>(position)];
  return true;
}

}  // namespace

bool TVSXLexer::GetCurrentToken(TToken& token) const {
  const TSQLCommand* command = Current();
  return TokenAt(command, command ? command->Position : 0, token);
}

bool TVSXLexer::NextToken(TToken& token) {
  TSQLCommand* command = Current();
  if (command == nullptr) return TokenAt(nullptr, 0, token);
  if (command->Position < INT32_MAX) ++command->Position;
  return TokenAt(command, command->Position, token);
}

bool TVSXLexer::PeekNextToken(TToken& token) const {
  const TSQLCommand* command = Current();
  return TokenAt(command, command ? command->Position + 1 : 0, token);
}

std::int32_t TVSXLexer::GetPosition() const noexcept {
  const TSQLCommand* command = Current();
  return command ? command->Position : 0;
}

bool TVSXLexer::GoToPosition(std::int32_t position, TToken& token) {
  SetPosition(position);
  return GetCurrentToken(token);
}

bool TVSXLexer::SetPosition(std::int32_t position) noexcept {
  TSQLCommand* command = Current();
  if (command == nullptr) return false;
  command->Position = position;
  return position >= 0 && position < command->Count();
}

void TVSXLexer::AddCommand() {
  m_commands.emplace_back();
  m_currentCommand = CommandCount() - 1;
}

void TVSXLexer::AddToken(const TToken& token) {
  if (Current() == nullptr) AddCommand();
  TSQLCommand& command = *Current();
  TToken copy = token;
  if (token.Value != nullptr) {
    // The lexer frees only values it owns, so it keeps its own copy.
    auto value = std::make_unique<TVSXVariant>();
    value->Assign(*token.Value, true);
    copy.Value = Keep(std::move(value));
  }
  command.Tokens.push_back(std::move(copy));
  command.Position = command.Count() - 1;
}

}  // namespace vsx
