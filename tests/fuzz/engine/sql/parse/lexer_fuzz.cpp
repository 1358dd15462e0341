// Runs the SQL lexer over arbitrary bytes. Errors the lexer reports are fine;
// crashes, sanitizer reports and broken token invariants are not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/sql/parse/lexer.h"
#include "engine/storage/base/engine_error.h"
#include "platform/exception.h"

namespace {

const vsx::TVSXSQLParams& Params() {
  static vsx::TVSXSQLParams* params = [] {
    auto* list = new vsx::TVSXSQLParams;
    // The empty name is deliberately among the entries, so lookups also meet a parameter without a
    // name.
    const char* names[] = {"a", "p", "Name", ""};
    for (const char* name : names) {
      vsx::TVSXSQLParam* p = list->AddParam();
      p->Name = name;
      // The length 5 counts the four letters and the terminating zero.
      p->SetData("text", 5, 3, true);
    }
    return list;
  }();
  return *params;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The first byte stays part of the text as well: a script starting with 'A' (65, odd) gets
  // parameters, one starting with 'B' does not.
  const bool withParams = size > 0 && (data[0] & 1) != 0;
  try {
    vsx::TVSXLexer lexer(text, withParams ? &Params() : nullptr);
    while (lexer.NextCommand()) {
      const vsx::TSQLCommand& command = lexer.Command(lexer.CurrentCommand());
      Check(command.Count() > 0);
      // Positions restart for each command; zero lies below the smallest legal line and column, so
      // the first token passes.
      std::int32_t lastLine = 0, lastColumn = 0;
      vsx::TToken token;
      for (bool more = lexer.GetCurrentToken(token); more; more = lexer.NextToken(token)) {
        Check(token.Kind != vsx::tktNone && token.Line >= 1 && token.Column >= 1);
        Check(token.Line > lastLine || (token.Line == lastLine && token.Column > lastColumn));
        // Holds both ways: a parameter token carries a value, and other kinds carry none.
        Check((token.Kind == vsx::tktParameter) == (token.Value != nullptr));
        Check(token.Kind != vsx::tktReservedWord || token.KeywordId <= vsx::kNoKeyword);
        lastLine = token.Line;
        lastColumn = token.Column;
      }
    }
  } catch (const vsx::EVSXException&) {
  } catch (const platform::Exception&) {
  }
  return 0;
}
