// tests/engine/sql/components/sql_query_generator.h
// Random tables and queries for the differential SQL check. Every piece is
// written twice: the text the engine runs, and a SQLite text that asks for
// the same answer under our dialect's rules. Where the dialect differs from
// SQLite (and from the SQL standard) the SQLite text spells the dialect's
// rule out; each such place says which rule it is.
#pragma once

#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace vsx::sqldiff {

// The order counts: Compare, Between and InList make a type with static_cast<Ty>(Pick(4)), so the
// values must stay 0 to 3 without gaps. A fifth type would also need those draws widened, and a
// branch in Constant and Value.
enum class Ty { Int, Real, Str, Date };

// One expression in both texts.
struct Ex {
  // The engine runs e and SQLite runs l. The two are built side by side from the same draws: a
  // random piece is drawn once, kept in a variable and put in both. Drawing it again for l would
  // make the two texts ask different questions.
  std::string e, l;
  // The type of the value as the builders track it. Conditions leave it at Int, and nothing reads
  // it for them.
  Ty ty = Ty::Int;
  // NonStrict reads this to decide how a comparison treats NULL. An expression built from others
  // leaves it at Other, so UPPER(S) no longer counts as a column even though S does.
  enum Kind { Field, Const, NullConst, Other } kind = Other;
  // Set for a bare EXTRACT of MONTH or DAY. It is lost as soon as the value is wrapped in another
  // expression, because the aggregate initialisers leave it false.
  bool word = false;  // an unsigned 16-bit value (EXTRACT's)
};

// A column that a builder may use, in the spelling each side needs. A list of these is a scope:
// the names that are legal at one place in a query.
struct Column {
  std::string name;  // as written in the query: A or T1.A
  Ty ty;
  std::string model;  // in the SQLite text always qualified: inside a
                      // subquery a bare name would find the inner table
};

// A query (or a statement) of a case, and how its answer is compared.
struct Case {
  // The two texts of the same question. Builders append clauses to both in step, so WHERE, GROUP
  // BY, HAVING and ORDER BY must be added in the order SQL wants them.
  std::string engine, model;
  bool dml = false;                 // a changing statement: compare the tables and the count
  // Counted from 0, while the ORDER BY numbers in the texts count from 1: ORDER BY 1 goes with
  // position 0 here. Empty means that the query promises no sequence.
  std::vector<int> orderKeys;       // output positions whose sequence the query fixes
  // Aggregates, Grouped and GroupedJoin's plain form fill one entry per output column. Shapes such
  // as SimpleSelect leave it empty, so a reader has to take a missing entry as an exact
  // comparison.
  std::vector<bool> ignoreCase;     // output positions compared ignoring case (MIN, MAX of texts)
  // The n of TOP n, or -1 when the count is not the thing to compare.
  int top = -1;                     // TOP without ORDER BY: only the count is fixed
  // SQLite gives no row for GROUP BY over no input, but one row for aggregates without GROUP BY.
  // This text therefore drops the GROUP BY and writes NULL for the keys. It must repeat the FROM,
  // WHERE and HAVING of the model text, or it would describe another input.
  std::string emptyGroupModel;      // grouped query: the SQLite text of the one row of an empty input
  std::string emptyInputModel;      // ... asked only when this query counts no input rows
  std::string failsWhenModel;       // the engine must fail when this SQLite text finds rows
                                    // (a division by zero on each of them)
  bool mayFail = false;             // ... or may fail even when it finds none (the order AND
                                    // evaluates in is free)
};

// Builds the tables first (MakeTables), then one Case per call of Next. Next draws a query shape;
// the shape takes a scope from Columns and fills its clauses through the expression and condition
// builders, which call each other with a falling depth so that the recursion ends. The shared
// state is m_rng, from which every choice is drawn, and m_rows, which keeps the INSERT texts for
// RefillScript. One more or one fewer draw anywhere shifts all the cases that follow it for the
// same seed.
class TQueryGenerator {
 public:
  // The same seed repeats the same run under one build. uniform_int_distribution is left to the
  // standard library, so another library may give other cases for that seed.
  explicit TQueryGenerator(std::uint32_t seed) : m_rng(seed) {}

  // Gives 0 to n - 1, so Pick(6) fits an array of six. n must be at least 1: the distribution
  // needs its low end not above its high end.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
  // Chance(30) holds for the draws 0 to 29 out of 0 to 99. Chance(0) never holds and Chance(100)
  // always does, yet both still use up a draw.
  bool Chance(int percent) { return Pick(100) < percent; }

  // ---- tables ----
  struct TableData {
    std::string engine, model;  // CREATE and INSERT statements, ';'-separated
    std::string name;
  };

  // Scale 1: a dozen rows; larger scales make tables that fill several
  // pages of their indexes and sorts.
  std::vector<TableData> MakeTables(int scale = 1) {
    // At scale 1, T1 gets 6 to 14 rows and T2 3 to 10; at scale 10 that is 60 to 140 and 30 to
    // 100. E stays empty at any scale, which brings in the rules for empty inputs. The names are
    // fixed because Columns and the query shapes spell them out, and T1 alone is wide (it has B
    // and D).
    std::vector<TableData> tables;
    tables.push_back(MakeTable("T1", (6 + Pick(9)) * scale, true));
    tables.push_back(MakeTable("T2", (3 + Pick(8)) * scale, false));
    tables.push_back(MakeTable("E", 0, false));
    return tables;
  }

  // Puts a table back to its first rows after a changing statement, without creating it again.
  // MakeTable must have made the table through this generator, since at() throws for an unknown
  // name. For E the stored rows are empty, which leaves just the DELETE.
  std::string RefillScript(const TableData& table, bool engine) const {
    return "DELETE FROM " + table.name + ";" + (engine ? m_rows.at(table.name).first : m_rows.at(table.name).second);
  }

  // ---- queries ----
  Case Next() {
    // The shapes are weighted by how many of the 17 numbers they hold: Join has two, Derived one,
    // and the default takes just 11. A new shape needs a larger Pick as well as its own case.
    // DivisionByZero comes up in about 0.9 percent of the cases (1/17 times 15 percent).
    switch (Pick(17)) {
      case 15: case 16: return CorpusStyle();
      case 12: return GroupedJoin();
      case 13: return MixedTypes();
      case 14: return NestedSubqueries();
      case 0: case 1: return SimpleSelect();
      case 2: return Aggregates();
      case 3: case 4: return Grouped();
      case 5: case 6: return Join();
      case 7: return SetOperation();
      case 8: return Derived();
      case 9: return Chance(15) ? DivisionByZero() : TopRows();
      case 10: return Dml();
      default: return SubquerySelect();
    }
  }

 private:
  std::mt19937 m_rng;
  // By table name: the INSERT statements for the engine first, those for SQLite second. MakeTable
  // fills it, and the CREATE statements are left out so that RefillScript can run the rows again.
  std::map<std::string, std::pair<std::string, std::string>> m_rows;

  // ---- values ----
  static std::string Quote(const std::string& s) {
    // A quote inside the text is doubled, as SQL wants it: it's becomes 'it''s'. Both sides read
    // the same literal.
    std::string out = "'";
    for (char c : s) {
      out += c;
      if (c == '\'') out += '\'';
    }
    return out + "'";
  }
  std::string RandomText() {
    // The spellings that differ just in case tell the comparisons that ignore case from those that
    // do not, and the texts with % and _ give the escaped LIKE patterns something to find. The
    // literal after \xE9 is split on purpose: a hex escape takes all the hex digits that follow,
    // so an unsplit one would swallow the c of clair.
    static const char* const kTexts[] = {"ann", "Ann", "ANN", "bob", "Bob", "cid", "zoe", "Zed",
                                         "\xE9" "clair", "eclair", "\xC9" "mile", "b%c", "a_b", "x y", " ann", "10", "9",
                                         // Longer than an index key's text prefix, alike in it.
                                         "annotated-bibliography-1", "annotated-bibliography-2", "Annotated-Bibliography-1",
                                         "annotated-bibliography-10"};
    return kTexts[Pick(static_cast<int>(std::size(kTexts)))];
  }
  std::string RandomDate() {
    // Written as YYYY-MM-DD, so that SQLite, which keeps them as texts, orders them as dates. The
    // leap day and the last day of a year are there for the date arithmetic in MixedTypes. The 5
    // below must follow the length of the list.
    static const char* const kDates[] = {"2004-01-01", "2004-02-29", "2004-03-01", "1999-12-31", "2010-06-15"};
    return kDates[Pick(5)];
  }
  std::string RandomReal() {
    // Each value is an exact binary fraction (1.25, 7.75), so adding them brings no rounding that
    // could differ with the order of the rows. A value such as 0.1 would lose that.
    static const char* const kReals[] = {"-2.5", "-1.0", "0.0", "0.5", "1.25", "2.5", "3.0", "7.75", "10.5"};
    return kReals[Pick(9)];
  }
  // Both ends are included: RandomInt(-3, 8) gives -3 plus 0 to 11. The number comes back as text,
  // ready to be put into both queries.
  std::string RandomInt(int low, int high) { return std::to_string(low + Pick(high - low + 1)); }

  // Makes both CREATE texts and then draws each row once and writes it twice. The wide form adds B
  // and D; the column names and types here have to agree with Columns, which describes the same
  // tables to the query builders.
  TableData MakeTable(const std::string& name, int rows, bool wide) {
    TableData t;
    t.name = name;
    t.engine = "CREATE TABLE " + name + " (K INTEGER, A INTEGER, " + (wide ? "B INTEGER, " : "") +
               "F DOUBLE, S VARCHAR(30)" + (wide ? ", D DATE" : "") + ");";
    // Texts sort and compare by our text order (VX) in every SQLite column.
    t.model = "CREATE TABLE " + name + " (K INTEGER, A INTEGER, " + (wide ? "B INTEGER, " : "") +
              "F REAL, S TEXT COLLATE VX" + (wide ? ", D TEXT" : "") + ");";
    std::string engineRows, modelRows;
    for (int i = 0; i < rows; ++i) {
      // Usually the row number, but 15 percent of the rows draw from the whole range and may
      // repeat a key. K is thus not unique, though never NULL, and DivisionByZero relies on the
      // latter. With no rows the loop does not run, so RandomInt(1, 0) is not reached.
      const std::string k = Chance(85) ? std::to_string(i + 1) : RandomInt(1, rows);
      const std::string a = Chance(20) ? "NULL" : RandomInt(-3, 8);
      const std::string b = Chance(25) ? "NULL" : RandomInt(0, 4);
      const std::string f = Chance(20) ? "NULL" : RandomReal();
      const std::string s = Chance(20) ? "NULL" : Quote(RandomText());
      const bool nullDate = Chance(20);
      // Left empty for a NULL date; nullDate then decides what is written. b and d are drawn for a
      // narrow table too and simply stay out of its text.
      const std::string d = nullDate ? "" : RandomDate();
      const std::string cols = wide ? "(K, A, B, F, S, D)" : "(K, A, F, S)";
      engineRows += "INSERT INTO " + name + " " + cols + " VALUES (" + k + ", " + a + ", " + (wide ? b + ", " : "") +
                    f + ", " + s + (wide ? ", " + (nullDate ? "NULL" : "DATE '" + d + "'") : "") + ");";
      modelRows += "INSERT INTO " + name + " " + cols + " VALUES (" + k + ", " + a + ", " + (wide ? b + ", " : "") +
                   f + ", " + s + (wide ? ", " + (nullDate ? "NULL" : "'" + d + "'") : "") + ");";
    }
    // Stored before the rows are joined to the CREATE text, so the map holds the INSERT statements
    // alone.
    m_rows[name] = {engineRows, modelRows};
    t.engine += engineRows;
    t.model += modelRows;
    return t;
  }

  // ---- scopes ----
  static std::vector<Column> Columns(const std::string& table, const std::string& qualifier) {
    // q is the prefix in the engine's text and may be empty; m is SQLite's and never is.
    // Columns("T1", "") gives A for the engine and T1.A for SQLite, while Columns("T2", "X") gives
    // X.A for both.
    const std::string q = qualifier.empty() ? "" : qualifier + ".";
    const std::string m = (qualifier.empty() ? table : qualifier) + ".";
    // The order and number matter elsewhere: K, A, F, S, then B and D for T1. Join takes scope[6]
    // as the first column of its right table, after T1's six, and Aggregates knows E by its four
    // columns.
    std::vector<Column> cols = {{q + "K", Ty::Int, m + "K"}, {q + "A", Ty::Int, m + "A"}, {q + "F", Ty::Real, m + "F"},
                                {q + "S", Ty::Str, m + "S"}};
    if (table == "T1") {
      cols.push_back({q + "B", Ty::Int, m + "B"});
      cols.push_back({q + "D", Ty::Date, m + "D"});
    }
    return cols;
  }
  // The scope must not be empty, as Pick(0) has no valid range. The reference points into the
  // scope and lives as long as it does.
  const Column& PickColumn(const std::vector<Column>& scope) { return scope[Pick(static_cast<int>(scope.size()))]; }
  const Column* PickColumn(const std::vector<Column>& scope, Ty ty) {
    // Gives nullptr when the scope has no column of that type, such as a date in T2, so callers
    // test the result or first fall back to a type that is there.
    std::vector<const Column*> matching;
    for (const Column& c : scope)
      if (c.ty == ty) matching.push_back(&c);
    return matching.empty() ? nullptr : matching[Pick(static_cast<int>(matching.size()))];
  }

  // ---- expressions ----
  static Ex Field(const Column& c) { return {c.name, c.model.empty() ? c.name : c.model, c.ty, Ex::Field}; }
  Ex Constant(Ty ty) {
    switch (ty) {
      // From 0 to 7, which overlaps the range of A (-3 to 8) so that comparisons are sometimes
      // true and sometimes false.
      case Ty::Int: { const std::string v = RandomInt(0, 7); return {v, v, ty, Ex::Const}; }
      // The sign is dropped: -2.5 becomes 2.5. Numeric puts a minus straight before an operand,
      // and "--2.5" would start an SQL comment and cut off the rest of the text.
      case Ty::Real: { std::string v = RandomReal(); if (v[0] == '-') v = v.substr(1); return {v, v, ty, Ex::Const}; }
      case Ty::Str: { const std::string v = Quote(RandomText()); return {v, v, ty, Ex::Const}; }
      case Ty::Date: { const std::string v = RandomDate(); return {"DATE '" + v + "'", "'" + v + "'", ty, Ex::Const}; }
    }
    return {};
  }

  // Builds a number, real or integer. At depth 0, or by a 35 percent chance before that, it ends
  // in a column or a constant; otherwise it wraps a smaller expression. A scope without a column
  // of the drawn type falls through to a constant. The caller learns from ty which of the two
  // number types it got.
  Ex Numeric(const std::vector<Column>& scope, int depth) {
    if (depth <= 0 || Chance(35)) {
      if (Chance(65)) {
        const Column* c = PickColumn(scope, Chance(75) ? Ty::Int : Ty::Real);
        if (c) return Field(*c);
      }
      return Constant(Chance(80) ? Ty::Int : Ty::Real);
    }
    // Drawn before the case is chosen, so the first operand is ready for all of them. The default,
    // reached by 9 and 17, leaves it unused.
    Ex a = Numeric(scope, depth - 1);
    switch (Pick(18)) {
      case 10: {
        // The math functions refuse a NULL argument (an error, not NULL):
        // they are given none.
        a = {"COALESCE(" + a.e + ", 1)", "coalesce(" + a.l + ", 1)", a.ty};
        static const char* const kMath[][2] = {{"CEIL", "vx_ceil"}, {"FLOOR", "vx_floor"}, {"SIGN", "vx_sign"}};
        const int f = Pick(3);
        // The result is an integer whatever went in, as the model functions return one: CEIL(1.25)
        // is 2, FLOOR(-2.5) is -3 and SIGN(-2.5) is -1.
        return {std::string(kMath[f][0]) + "(" + a.e + ")", std::string(kMath[f][1]) + "(" + a.l + ")", Ty::Int};
      }
      case 11: {
        a = {"COALESCE(" + a.e + ", 2)", "coalesce(" + a.l + ", 2)", a.ty};
        // Small exponents keep the results small and leave out negative ones, for which a base of
        // 0 has no finite power. A NULL base has become 2 by now, so with exponent 2 it gives 4.
        // The type is Real even for whole results, as vx_power returns a double.
        const std::string n = RandomInt(0, 2);
        return {"POWER(" + a.e + ", " + n + ")", "vx_power(" + a.l + ", " + n + ")", Ty::Real};
      }
      case 12: {
        // CAST to INTEGER keeps the whole part; to DOUBLE the value.
        if (Chance(50)) return {"CAST(" + a.e + " AS INTEGER)", "CAST(" + a.l + " AS INTEGER)", Ty::Int};
        // A cast to INTEGER drops the fraction toward zero, so -2.5 becomes -2, where FLOOR would
        // give -3.
        return {"CAST(" + a.e + " AS DOUBLE)", "CAST(" + a.l + " AS REAL)", Ty::Real};
      }
      case 13: {
        // Simple CASE: the WHEN values compare ignoring case, NULL equals
        // NULL.
        Ex v = Chance(50) ? String(scope, 0) : Numeric(scope, 0);
        // Decides the type of the WHEN constants and whether the comparison needs the collation
        // that ignores case. A real operand is compared with integer constants.
        const bool text = v.ty == Ty::Str;
        std::string e = "CASE " + v.e, l = "(CASE";
        const int whens = 1 + Pick(2);
        for (int i = 0; i < whens; ++i) {
          Ex w = Chance(15) ? Ex{"NULL", "NULL", v.ty, Ex::NullConst} : Constant(text ? Ty::Str : Ty::Int);
          const std::string then = RandomInt(0, 9);
          e += " WHEN " + w.e + " THEN " + then;
          // SQLite's simple CASE would never match NULL with NULL, so each WHEN becomes a full
          // condition: both sides NULL, or equal. coalesce turns the NULL of a one-sided NULL into
          // 0, and the next WHEN is tried. With 'Ann' against WHEN 'ann', VXCI makes the two equal
          // and the branch is taken.
          l += " WHEN ((" + v.l + ") IS NULL AND (" + w.l + ") IS NULL) OR coalesce((" + v.l + ")" +
               (text ? " COLLATE VXCI" : "") + " = (" + w.l + "), 0) THEN " + then;
        }
        // Without an ELSE both sides give NULL when no WHEN matches.
        if (Chance(70)) {
          e += " ELSE " + a.e;
          l += " ELSE " + a.l;
        }
        return {e + " END", l + " END)", Ty::Int};
      }
      case 14: {
        // Only T1 has a date column; for other scopes the operand already drawn is returned as it
        // is.
        const Column* d = PickColumn(scope, Ty::Date);
        if (!d) return a;
        static const char* const kParts[][2] = {{"YEAR", "%Y"}, {"MONTH", "%m"}, {"DAY", "%d"}};
        const int p = Pick(3);
        // A WORD: YEAR is brought down to a few units so that products of
        // two WORDs stay inside 16 bits.
        Ex x{std::string("EXTRACT(") + kParts[p][0] + " FROM " + d->name + ")",
             std::string("CAST(strftime('") + kParts[p][1] + "', " + Field(*d).l + ") AS INTEGER)", Ty::Int};
        x.word = true;
        // 1999 becomes -1 and 2010 becomes 10. The result is an ordinary signed number, so word
        // stays unset and a minus before it does not wrap.
        if (p == 0) return {"(" + x.e + " - 2000)", "(" + x.l + " - 2000)", Ty::Int};
        return x;
      }
      case 0: case 1: { Ex b = Numeric(scope, depth - 1); return Arith(a, "+", b); }
      case 2: { Ex b = Numeric(scope, depth - 1); return Arith(a, "-", b); }
      case 3: { Ex b = Numeric(scope, depth - 1); return Arith(a, "*", b); }
      case 4: {
        // Integer division truncates toward zero in both; divisors are
        // never zero (the engine raises an error where SQLite gives NULL).
        const std::string d = RandomInt(1, 4);
        // The type is kept, so a real is divided as a real and an integer as an integer: -3 / 2
        // gives -1, while -2.5 / 2 gives -1.25.
        return {"(" + a.e + " / " + d + ")", "(" + a.l + " / " + d + ")", a.ty};
      }
      // For a day of 29 the model gives (65536 - 29) % 65536 = 65507. The remainder is there for
      // 0, which must stay 0 and not become 65536.
      case 5:
        // A lone minus keeps an unsigned WORD unsigned: it wraps.
        if (a.word) return {"(-" + a.e + ")", "((65536 - (" + a.l + ")) % 65536)", a.ty};
        return {"(-" + a.e + ")", "(-" + a.l + ")", a.ty};
      case 6: return {"ABS(" + a.e + ")", "abs(" + a.l + ")", a.ty};
      case 7: {
        Ex b = Numeric(scope, depth - 1);
        // Real as soon as one operand is, since either of them may supply the value.
        Ty ty = a.ty == Ty::Real || b.ty == Ty::Real ? Ty::Real : Ty::Int;
        return {"COALESCE(" + a.e + ", " + b.e + ")", "coalesce(" + a.l + ", " + b.l + ")", ty};
      }
      case 8: {
        Ex c = Compare(scope, 0);
        Ex b = Numeric(scope, depth - 1);
        Ty ty = a.ty == Ty::Real || b.ty == Ty::Real ? Ty::Real : Ty::Int;
        return {"CASE WHEN " + c.e + " THEN " + a.e + " ELSE " + b.e + " END",
                "(CASE WHEN " + c.l + " THEN " + a.l + " ELSE " + b.l + " END)", ty};
      }
      case 15: {
        Ex x = String(scope, 0), y = String(scope, depth - 1);
        return {"POS(" + x.e + ", " + y.e + ")", "vx_pos(" + x.l + ", " + y.l + ")", Ty::Int};
      }
      // The model squares by writing the operand twice, which works because the operands are
      // deterministic. The text doubles with each nested SQR, one reason to keep the depth small.
      // A WORD is handed back unsquared.
      case 16:
        if (a.word) return a;
        return {"SQR(" + a.e + ")", "((" + a.l + ") * (" + a.l + "))", a.ty};
      default: {
        // LENGTH of NULL is 0 in our dialect.
        Ex s = String(scope, depth - 1);
        return {"LENGTH(" + s.e + ")", "vx_length(" + s.l + ")", Ty::Int};
      }
    }
  }
  // The brackets let the result be nested without regard to operator precedence. The result
  // carries neither a kind nor the word flag of its operands.
  static Ex Arith(const Ex& a, const char* op, const Ex& b) {
    Ty ty = a.ty == Ty::Real || b.ty == Ty::Real ? Ty::Real : Ty::Int;
    return {"(" + a.e + " " + op + " " + b.e + ")", "(" + a.l + " " + op + " " + b.l + ")", ty};
  }

  // The counterpart of Numeric for texts. The wrapped functions are the vx_ ones of the model
  // database, which turn an empty result into NULL, so TRIM of blanks alone is expected to give
  // NULL and not ''.
  Ex String(const std::vector<Column>& scope, int depth) {
    const Column* c = PickColumn(scope, Ty::Str);
    // c is null for a scope without a text column; the test on it comes before the dereference and
    // leads to a constant.
    if (depth <= 0 || Chance(40) || !c) return c && Chance(75) ? Field(*c) : Constant(Ty::Str);
    Ex a = String(scope, depth - 1);
    switch (Pick(9)) {
      case 6: return {"LTRIM(" + a.e + ")", "vx_ltrim(" + a.l + ")", Ty::Str};
      case 7: return {"RTRIM(" + a.e + ")", "vx_rtrim(" + a.l + ")", Ty::Str};
      case 8: {
        // CAST of an integer to a text of n characters keeps its first n.
        Ex n = Numeric(scope, 0);
        // A real or a WORD goes no further: the text built so far is returned instead. For an
        // integer the sign counts as a character, so CAST(-12 AS VARCHAR(2)) is expected to be
        // '-1'.
        if (n.ty != Ty::Int || n.word) return a;
        const std::string width = RandomInt(1, 4);
        return {"CAST(" + n.e + " AS VARCHAR(" + width + "))",
                "vx_substr(CAST(" + n.l + " AS TEXT), 1, " + width + ")", Ty::Str};
      }
      case 0: return {"UPPER(" + a.e + ")", "vx_upper(" + a.l + ")", Ty::Str};
      case 1: return {"LOWER(" + a.e + ")", "vx_lower(" + a.l + ")", Ty::Str};
      case 2: return {"TRIM(" + a.e + ")", "vx_trim(" + a.l + ")", Ty::Str};
      case 3: {
        // A start of 0 is drawn on purpose: vx_substr treats anything below 1 as 1, so
        // SUBSTRING('eclair', 0, 2) must give 'ec'. SQLite's own substr counts differently there.
        const std::string start = RandomInt(0, 3), length = RandomInt(1, 3);
        return {"SUBSTRING(" + a.e + ", " + start + ", " + length + ")",
                "vx_substr(" + a.l + ", " + start + ", " + length + ")", Ty::Str};
      }
      case 4: {
        // Concatenation: a NULL first operand gives NULL, a later NULL
        // operand adds nothing.
        Ex b = Chance(50) ? Constant(Ty::Str) : String(scope, depth - 1);
        return {"(" + a.e + " || " + b.e + ")",
                "(CASE WHEN " + a.l + " IS NULL THEN NULL ELSE " + a.l + " || coalesce(" + b.l + ", '') END)", Ty::Str};
      }
      default: {
        Ex b = String(scope, depth - 1);
        return {"COALESCE(" + a.e + ", " + b.e + ")", "coalesce(" + a.l + ", " + b.l + ")", Ty::Str};
      }
    }
  }

  // Asking for Int may still give a Real, because Numeric mixes the two. Code that needs the true
  // type has to read ty of the result, as SelectList does.
  Ex Value(const std::vector<Column>& scope, Ty ty, int depth) {
    switch (ty) {
      case Ty::Int: case Ty::Real: return Numeric(scope, depth);
      case Ty::Str: return String(scope, depth);
      case Ty::Date: { const Column* c = PickColumn(scope, Ty::Date); return c ? Field(*c) : Constant(Ty::Date); }
    }
    return {};
  }

  // ---- conditions ----
  static bool NonStrict(const Ex& a, const Ex& b) {
    // A comparison never gives NULL. It orders NULL below every value and
    // equal to NULL when a column meets a NULL, text or date constant, or a
    // text constant meets anything but a non-NULL constant; every other
    // comparison with a NULL is false.
    const auto columnAgainst = [](const Ex& f, const Ex& c) {
      // With S NULL, S < 'bob' holds, because NULL sorts below the text. With A NULL, A < 5 does
      // not, because a number constant is not in this list.
      return f.kind == Ex::Field &&
             (c.kind == Ex::NullConst || (c.kind == Ex::Const && (c.ty == Ty::Str || c.ty == Ty::Date)));
    };
    // Covers a computed text as well: UPPER(S) < 'bob' is also true for a NULL S. Two constants
    // are left to the strict form.
    const auto textAgainst = [](const Ex& t, const Ex& o) {
      return t.kind == Ex::Const && t.ty == Ty::Str && o.kind != Ex::Const;
    };
    // Both orders are tried because Compare may have swapped its operands.
    return columnAgainst(a, b) || columnAgainst(b, a) || textAgainst(a, b) || textAgainst(b, a);
  }
  // Writes a comparison that yields 0 or 1 and never NULL, so NOT around it behaves as in the
  // engine. The strict form turns a NULL answer into 0. The other first works out -1, 0 or 1 with
  // NULL lowest and then compares that with 0: NULL < 3 gives -1 < 0, true, and NULL = NULL gives
  // 0 = 0, true. The operands appear several times in the text, so they must be deterministic.
  static std::string ModelCompare(const std::string& a, const char* op, const std::string& b, bool text,
                                  bool nonStrict) {
    // Written out because an explicit COLLATE overrides the columns' own collation, and a computed
    // text has none: SQLite would compare it byte by byte.
    const std::string collate = text ? " COLLATE VX" : "";
    if (!nonStrict) return "coalesce((" + a + ")" + collate + " " + op + " (" + b + "), 0)";
    return "((CASE WHEN (" + a + ") IS NULL THEN (CASE WHEN (" + b + ") IS NULL THEN 0 ELSE -1 END) WHEN (" + b +
           ") IS NULL THEN 1 WHEN (" + a + ")" + collate + " < (" + b + ") THEN -1 WHEN (" + a + ")" + collate +
           " = (" + b + ") THEN 0 ELSE 1 END) " + op + " 0)";
  }
  const char* PickOperator() {
    static const char* const kOps[] = {"=", "<>", "<", ">", "<=", ">="};
    return kOps[Pick(6)];
  }

  Ex Compare(const std::vector<Column>& scope, int depth) {
    const char* op = PickOperator();
    Ty ty = static_cast<Ty>(Pick(4));
    // A type that the scope lacks gives way to Int, which the scopes built here all have.
    if (!PickColumn(scope, ty)) ty = Ty::Int;
    // The first PickColumn just tests and the second draws the column used. Both take a number
    // from the generator.
    Ex a = Chance(70) && PickColumn(scope, ty) ? Field(*PickColumn(scope, ty)) : Value(scope, ty, depth);
    Ex b;
    if (Chance(8)) {
      b = {"NULL", "NULL", Ty::Int, Ex::NullConst};
    } else if (ty == Ty::Int && a.kind == Ex::Field && Chance(15)) {
      // A number against a text compares as texts.
      b = Constant(Ty::Str);
      // Returned before the swap below, so the column stays on the left. Its SQLite text is cast
      // to TEXT and compared under VX, and NonStrict holds for a column against a text constant,
      // so a NULL column sorts below the text.
      Ex r{a.e + " " + op + " " + b.e, "", Ty::Int};
      r.l = ModelCompare("CAST(" + a.l + " AS TEXT)", op, b.l, true, NonStrict(a, b));
      return r;
    } else {
      // A real is half the time set against an integer constant, which brings in comparisons
      // across the two number types.
      b = Chance(50) ? Constant(ty == Ty::Real && Chance(50) ? Ty::Int : ty) : Value(scope, ty, depth);
    }
    // The operator is not turned round: A < 3 becomes 3 < A, another comparison and not the same
    // one. That is fine because both texts are built after the swap.
    if (Chance(30)) std::swap(a, b);
    Ex r{a.e + " " + op + " " + b.e, "", Ty::Int};
    if (a.kind == Ex::NullConst && b.kind == Ex::NullConst) return Compare(scope, depth);
    r.l = ModelCompare(a.l, op, b.l, ty == Ty::Str, NonStrict(a, b));
    return r;
  }

  // Builds a truth value. Comparisons and subquery tests give 0 or 1 in the model, while BETWEEN
  // and IN lists can give NULL, which then travels through AND, OR and NOT alike on both sides.
  // AND and OR come back in brackets, so callers may add " AND ..." to the result without changing
  // its meaning.
  Ex Condition(const std::vector<Column>& scope, int depth, const std::vector<Column>* inner = nullptr) {
    if (depth <= 0) return Compare(scope, 0);
    switch (Pick(14)) {
      case 0: case 1: return Compare(scope, depth - 1);
      case 2: {
        Ex a = Condition(scope, depth - 1), b = Condition(scope, depth - 1);
        return {"(" + a.e + " AND " + b.e + ")", "(" + a.l + " AND " + b.l + ")"};
      }
      case 3: {
        Ex a = Condition(scope, depth - 1), b = Condition(scope, depth - 1);
        return {"(" + a.e + " OR " + b.e + ")", "(" + a.l + " OR " + b.l + ")"};
      }
      case 4: {
        Ex a = Condition(scope, depth - 1);
        return {"NOT (" + a.e + ")", "NOT (" + a.l + ")"};
      }
      case 5: {
        // Any column will do, including dates, since the test does not depend on the type.
        const Column& c = PickColumn(scope);
        const bool negated = Chance(40);
        return {c.name + (negated ? " IS NOT NULL" : " IS NULL"), Field(c).l + (negated ? " IS NOT NULL" : " IS NULL")};
      }
      case 6: return Between(scope, depth);
      case 7: return InList(scope, depth);
      case 8: return Like(scope, depth);
      case 9: {
        // x IS NOT TRUE and x IS FALSE are NOT x (NULL stays NULL); x IS
        // UNKNOWN is x IS NULL.
        Ex a = Condition(scope, depth - 1);
        switch (Pick(4)) {
          // The model passes the condition on unchanged, so a NULL stays NULL here as well; in a
          // WHERE the row is dropped either way, but under NOT it would matter.
          case 0: return {"(" + a.e + ") IS TRUE", "(" + a.l + ")"};
          case 1: return {"(" + a.e + ") IS NOT TRUE", "NOT (" + a.l + ")"};
          case 2: return {"(" + a.e + ") IS FALSE", "NOT (" + a.l + ")"};
          default: return {"(" + a.e + ") IS UNKNOWN", "((" + a.l + ") IS NULL)"};
        }
      }
      case 10: return Exists(scope);
      case 11: return InSubquery(scope);
      case 12: return Quantified(scope);
      default: return ScalarCompare(scope);
    }
  }

  Ex Between(const std::vector<Column>& scope, int depth) {
    // BETWEEN ignores case; any NULL operand makes it NULL.
    Ty ty = static_cast<Ty>(Pick(4));
    // The dereference below needs a column of this type. Falling back to Int provides one, because
    // each scope in use has an INTEGER column; a scope without one would break this.
    if (!PickColumn(scope, ty)) ty = Ty::Int;
    Ex v = Chance(70) ? Field(*PickColumn(scope, ty)) : Value(scope, ty, depth - 1);
    // The bounds are drawn apart and not put in order, so BETWEEN 5 AND 2 occurs and must match
    // nothing.
    Ex lo = Chance(80) ? Constant(ty) : Value(scope, ty, depth - 1);
    Ex hi = Chance(80) ? Constant(ty) : Value(scope, ty, depth - 1);
    const bool negated = Chance(30);
    const std::string collate = ty == Ty::Str ? " COLLATE VXCI" : "";
    // SQLite's own BETWEEN is two comparisons joined by AND, and NULL AND false is false. For 5
    // NOT BETWEEN NULL AND 3 it would answer true; the CASE gives NULL, and the NOT before it
    // keeps the NULL.
    const std::string test = "(CASE WHEN (" + v.l + ") IS NULL OR (" + lo.l + ") IS NULL OR (" + hi.l +
                             ") IS NULL THEN NULL ELSE ((" + v.l + ")" + collate + " >= (" + lo.l + ") AND (" + v.l +
                             ")" + collate + " <= (" + hi.l + ")) END)";
    return {v.e + (negated ? " NOT BETWEEN " : " BETWEEN ") + lo.e + " AND " + hi.e, negated ? "NOT " + test : test};
  }

  Ex InList(const std::vector<Column>& scope, int depth) {
    // IN ignores case; a NULL value gives NULL, NULL items never match and
    // never make the answer NULL.
    Ty ty = static_cast<Ty>(Pick(4));
    if (!PickColumn(scope, ty)) ty = Ty::Int;
    Ex v = Chance(70) ? Field(*PickColumn(scope, ty)) : Value(scope, ty, depth - 1);
    std::string engineItems, modelItems;
    const int count = 1 + Pick(4);
    for (int i = 0; i < count; ++i) {
      // A NULL item is added with its own kind and the same spelling in both texts. The list may
      // hold nothing but NULLs, and then no value is in it.
      Ex item = Chance(12) ? Ex{"NULL", "NULL", ty, Ex::NullConst} : Constant(ty);
      engineItems += (i ? ", " : "") + item.e;
      modelItems += (i ? ", " : "") + item.l;
    }
    const bool negated = Chance(35);
    const std::string collate = ty == Ty::Str ? " COLLATE VXCI" : "";
    // In plain SQLite 3 IN (1, NULL) is NULL, and so is its NOT IN. coalesce makes the first 0 and
    // so the second true, while a NULL on the left keeps its NULL through the CASE. The collation
    // stands on the left operand, the one SQLite takes it from for IN.
    const std::string test = "(CASE WHEN (" + v.l + ") IS NULL THEN NULL ELSE coalesce((" + v.l + ")" + collate +
                             " IN (" + modelItems + "), 0) END)";
    return {v.e + (negated ? " NOT IN (" : " IN (") + engineItems + ")", negated ? "NOT " + test : test};
  }

  Ex Like(const std::vector<Column>& scope, int depth) {
    // Our matcher: a NULL value matches as an empty text; see ModelLike.
    static const char* const kPatterns[] = {"a%", "A%", "%n", "%n%", "_nn", "%", "%%", "a%%", "__", "b%c", "%_",
                                            "\xE9%", "%clair", "B_b", "_", "ann"};
    Ex v = String(scope, depth - 1);
    const bool negated = Chance(30);
    if (Chance(15)) {
      // With ! as the escape, b!%c finds the literal text b%c and a!_b finds a_b, both among
      // RandomText's values. None of the patterns holds a quote, so they are put in without Quote.
      static const char* const kEscaped[] = {"b!%c", "a!_b", "%!%%", "!_%"};
      const std::string p = kEscaped[Pick(4)];
      const std::string test = "vx_like_esc(" + v.l + ", '" + p + "', '!')";
      return {v.e + (negated ? " NOT LIKE '" : " LIKE '") + p + "' ESCAPE '!'", negated ? "NOT " + test : test};
    }
    // The list includes patterns that look alike but differ for an empty or NULL text: ModelLike
    // accepts '%' there and refuses '%%'.
    const std::string p = kPatterns[Pick(static_cast<int>(std::size(kPatterns)))];
    const std::string test = "vx_like(" + v.l + ", " + Quote(p) + ")";
    return {v.e + (negated ? " NOT LIKE " : " LIKE ") + Quote(p), negated ? "NOT " + test : test};
  }

  // A subquery over T2 (alias X) or E (alias X), maybe correlated with the
  // outer scope: its FROM and WHERE in both texts.
  std::pair<std::string, std::string> SubqueryBody(const std::vector<Column>& outer) {
    // E is used in a fifth of the bodies, so each kind of subquery also meets an empty input.
    const std::string table = Chance(80) ? "T2" : "E";
    std::vector<Column> inner = Columns(table, "X");
    std::string e = " FROM " + table + " X", l = e;
    if (Chance(70)) {
      Ex w;
      if (Chance(50) && !outer.empty()) {
        // Correlated: an inner column against an outer one.
        const Column& o = PickColumn(outer);
        const Column* i = PickColumn(inner, o.ty == Ty::Date ? Ty::Str : o.ty);
        // T2 and E have no date column, so an outer date finds no partner and a plain test on the
        // inner table is used.
        if (i && o.ty != Ty::Date) {
          const char* op = Chance(60) ? "=" : PickOperator();
          // The outer column is qualified: a bare name would find the inner
          // table's column of that name first.
          w = {i->name + " " + op + " " + Field(o).l, ModelCompare(i->name, op, Field(o).l, o.ty == Ty::Str, false)};
        } else {
          w = Compare(inner, 0);
        }
      } else {
        w = Compare(inner, 0);
      }
      // The body ends either without a WHERE or with a WHERE of one single comparison. The callers
      // rely on that: they look for " WHERE " to choose between starting one and adding " AND ".
      // An OR left without brackets here would let their condition bind to its last part alone.
      e += " WHERE " + w.e;
      l += " WHERE " + w.l;
    }
    return {e, l};
  }

  Ex Exists(const std::vector<Column>& scope) {
    // The select list does not matter to EXISTS, so the engine gets * and SQLite gets 1. The
    // answer is never NULL, and the same NOT serves both texts.
    auto [e, l] = SubqueryBody(scope);
    const bool negated = Chance(30);
    return {std::string(negated ? "NOT " : "") + "EXISTS (SELECT *" + e + ")",
            std::string(negated ? "NOT " : "") + "EXISTS (SELECT 1" + l + ")"};
  }

  Ex InSubquery(const std::vector<Column>& scope) {
    // IN over a subquery looks the value up in its rows: never NULL, a NULL
    // value finds a NULL row, texts match with case.
    Ty ty = Chance(70) ? Ty::Int : Ty::Str;
    const Column* v = PickColumn(scope, ty);
    if (!v) return Compare(scope, 0);
    const std::string inner = ty == Ty::Int ? (Chance(50) ? "X.A" : "X.K") : "X.S";
    auto [e, l] = SubqueryBody(scope);
    const bool negated = Chance(35);
    const std::string where = l.find(" WHERE ") == std::string::npos ? " WHERE " : " AND ";
    // The lookup is written as EXISTS with an equality that ignores strictness: a NULL T1.A is
    // found when the subquery has a NULL X.A. SQLite's own IN would answer NULL there, and NOT IN
    // would lose the row.
    const std::string test =
        "EXISTS (SELECT 1" + l + where + ModelCompare(Field(*v).l, "=", inner, ty == Ty::Str, true) + ")";
    return {v->name + (negated ? " NOT IN (SELECT " : " IN (SELECT ") + inner + e + ")",
            negated ? "NOT " + test : test};
  }

  Ex Quantified(const std::vector<Column>& scope) {
    // An empty subquery makes ALL and ANY false alike; rows compare with
    // NULL below every value.
    const Column* v = PickColumn(scope, Ty::Int);
    if (!v) return Compare(scope, 0);
    const char* op = PickOperator();
    const std::string inner = Chance(50) ? "X.A" : "X.K";
    auto [e, l] = SubqueryBody(scope);
    const std::string where = l.find(" WHERE ") == std::string::npos ? " WHERE " : " AND ";
    const std::string holds = ModelCompare(Field(*v).l, op, inner, false, true);
    const int quantifier = Pick(3);
    const char* word = quantifier == 0 ? "ALL" : quantifier == 1 ? "ANY" : "SOME";
    std::string model;
    // ALL needs at least one row and no row that fails, so the body appears twice. Without the
    // first EXISTS, 5 > ALL over no rows would be true, as in standard SQL. The NOT covers the
    // whole comparison, because ModelCompare puts its three-way form in brackets.
    if (quantifier == 0)
      model = "(EXISTS (SELECT 1" + l + ") AND NOT EXISTS (SELECT 1" + l + where + "NOT " + holds + "))";
    else
      model = "EXISTS (SELECT 1" + l + where + holds + ")";
    return {v->name + " " + op + " " + word + " (SELECT " + inner + e + ")", model};
  }

  Ex ScalarCompare(const std::vector<Column>& scope) {
    // A scalar subquery is neither a column nor a constant: a strict
    // comparison.
    const Column* v = PickColumn(scope, Ty::Int);
    if (!v) return Compare(scope, 0);
    auto [e, l] = SubqueryBody(scope);
    // An aggregate without GROUP BY gives exactly one row, which makes the subquery a valid
    // scalar. Over no rows COUNT is 0 and the others are NULL, and a strict comparison with that
    // NULL is false.
    static const char* const kAggs[] = {"MAX(X.A)", "MIN(X.K)", "COUNT(*)", "SUM(X.A)", "COUNT(X.A)"};
    const std::string agg = kAggs[Pick(5)];
    const char* op = PickOperator();
    std::string modelAgg = agg == "SUM(X.A)" ? "sum(X.A)" : agg;
    return {v->name + " " + op + " (SELECT " + agg + e + ")",
            ModelCompare(Field(*v).l, op, "(SELECT " + modelAgg + l + ")", false, false)};
  }

  // ---- select lists ----
  struct Items {
    // types runs in step with the outputs; OrderAll needs it to know which positions are texts.
    std::string e, l;
    std::vector<Ty> types;
  };
  Items SelectList(const std::vector<Column>& scope, int count, bool plainOnly) {
    Items items;
    for (int i = 0; i < count; ++i) {
      Ex x;
      if (plainOnly || Chance(55)) {
        x = Field(PickColumn(scope));
      } else {
        Ty ty = Chance(60) ? Ty::Int : Ty::Str;
        x = Value(scope, ty, 2);
      }
      const std::string alias = " AS C" + std::to_string(i + 1);
      items.e += (i ? ", " : "") + x.e + alias;
      items.l += (i ? ", " : "") + x.l + alias;
      // The type of what was built, not the one asked for: a request for Int may have given a
      // real.
      items.types.push_back(x.ty);
    }
    return items;
  }
  // ORDER BY every output column by number, each ASC or DESC.
  std::pair<std::string, std::string> OrderAll(const std::vector<Ty>& types, Case& c) {
    std::string e = " ORDER BY ", l = " ORDER BY ";
    for (std::size_t i = 0; i < types.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      const char* dir = Chance(40) ? " DESC" : "";
      e += (i ? ", " : "") + n + dir;
      // A computed text has no collation of its own in SQLite and would sort by its bytes; the
      // engine sorts by the text order.
      l += (i ? ", " : "") + n + (types[i] == Ty::Str ? " COLLATE VX" : "") + dir;
      c.orderKeys.push_back(static_cast<int>(i));
    }
    return {e, l};
  }

  // ---- query shapes ----
  Ex AddWhere(Case& c, const std::vector<Column>& scope, int depth) {
    // Adds a WHERE to both texts, so it must come before GROUP BY, ORDER BY or LIMIT and may be
    // used once per query level. The condition is returned for the grouped shapes, which repeat
    // its SQLite text in the queries for an empty input.
    Ex w = Condition(scope, depth);
    c.engine += " WHERE " + w.e;
    c.model += " WHERE " + w.l;
    return w;
  }

  Case SimpleSelect() {
    Case c;
    // The names are bare for the engine and qualified for SQLite. A subquery inside the condition
    // would otherwise take a bare A for its own column.
    const auto scope = Columns("T1", "");
    Items items = SelectList(scope, 1 + Pick(3), false);
    const bool distinct = Chance(25);
    c.engine = std::string("SELECT ") + (distinct ? "DISTINCT " : "") + items.e + " FROM T1";
    c.model = std::string("SELECT ") + (distinct ? "DISTINCT " : "") + items.l + " FROM T1";
    if (Chance(85)) {
      Ex w = Condition(scope, 2 + Pick(2));
      c.engine += " WHERE " + w.e;
      c.model += " WHERE " + w.l;
    }
    if (Chance(40)) {
      auto [e, l] = OrderAll(items.types, c);
      c.engine += e;
      c.model += l;
    }
    return c;
  }

  Case SubquerySelect() {
    Case c;
    const auto scope = Columns("T1", "T1");
    Items items = SelectList(scope, 1 + Pick(2), true);
    // The chances are taken in turn: InSubquery gets 50 percent, Exists 25, and Quantified and
    // ScalarCompare 12.5 each.
    Ex w = Chance(50) ? InSubquery(scope) : Chance(50) ? Exists(scope) : Chance(50) ? Quantified(scope)
                                                                               : ScalarCompare(scope);
    if (Chance(40)) {
      Ex more = Condition(scope, 1);
      w = {w.e + (Chance(50) ? " AND " : " OR ") + more.e, ""};
    }
    c.engine = "SELECT " + items.e + " FROM T1 WHERE " + w.e;
    c.model = "SELECT " + items.l + " FROM T1 WHERE " + (w.l.empty() ? "" : w.l);
    if (w.l.empty()) return SubquerySelect();
    if (Chance(50)) {
      // A correlated scalar subquery in the select list.
      auto [e, l] = SubqueryBody(scope);
      // Both texts are written anew with one more output. COUNT(*) gives 0, not NULL, for a row
      // whose subquery finds nothing.
      c.engine = "SELECT " + items.e + ", (SELECT COUNT(*)" + e + ") AS N FROM T1 WHERE " + w.e;
      c.model = "SELECT " + items.l + ", (SELECT COUNT(*)" + l + ") AS N FROM T1 WHERE " + w.l;
    }
    return c;
  }

  Case Aggregates() {
    Case c;
    const auto scope = Columns(Chance(80) ? "T1" : "E", "");
    // E is told from T1 by its four columns, so a fifth column in the narrow tables would break
    // this test.
    const bool empty = scope.size() == 4;
    const std::string table = empty ? "E" : "T1";
    // The pairs are the engine's text and SQLite's. COUNT(S || 'x') is checked by count(S), since
    // the concatenation is NULL exactly when S is. MIN and MAX of S need VXCI because the column's
    // own collation, VX, minds the case.
    std::vector<std::pair<std::string, std::string>> aggs = {
        {"COUNT(*)", "count(*)"}, {"COUNT(A)", "count(A)"}, {"SUM(A)", "sum(A)"}, {"AVG(F)", "avg(F)"},
        {"MIN(A)", "min(A)"},     {"MAX(F)", "max(F)"},     {"MIN(S)", "min(S COLLATE VXCI)"},
        {"MAX(S)", "max(S COLLATE VXCI)"}, {"SUM(F)", "sum(F)"}, {"MAX(K)", "max(K)"},
        {"SUM(A * 2)", "sum(A * 2)"}, {"AVG(A + F)", "avg(A + F)"}, {"COUNT(DISTINCT A)", "count(DISTINCT A)"},
        {"SUM(DISTINCT K)", "sum(DISTINCT K)"}, {"MAX(UPPER(S))", "max(vx_upper(S))"}, {"COUNT(S || 'x')", "count(S)"},
        {"MIN(K - A)", "min(K - A)"}};
    if (!empty) aggs.push_back({"MIN(D)", "min(D)"});
    const int count = 1 + Pick(4);
    for (int i = 0; i < count; ++i) {
      const auto& a = aggs[Pick(static_cast<int>(aggs.size()))];
      c.engine += (i ? ", " : "") + a.first;
      c.model += (i ? ", " : "") + a.second;
      // MIN and MAX of texts ignore case: which spelling wins is not fixed.
      c.ignoreCase.push_back(a.first == "MIN(S)" || a.first == "MAX(S)");
      // Replaces the text just added at the end, so it must follow the append. vx_upper returns a
      // text without a collation, and max would compare its bytes without the COLLATE.
      if (a.first == "MAX(UPPER(S))") c.model.replace(c.model.size() - a.second.size(), a.second.size(), "max(vx_upper(S) COLLATE VX)");
    }
    c.engine = "SELECT " + c.engine + " FROM " + table;
    c.model = "SELECT " + c.model + " FROM " + table;
    if (Chance(70)) {
      AddWhere(c, scope, 2);
    }
    return c;
  }

  Case Grouped() {
    Case c;
    const auto scope = Columns("T1", "");
    if (Chance(25)) return GroupedByExpression();
    static const char* const kKeys[] = {"A", "B", "S", "D"};
    const std::string key = kKeys[Pick(4)];
    const bool two = Chance(30);
    // Always a different column from the first key: B, or A when the first is B.
    const std::string key2 = two ? (key == "B" ? "A" : "B") : "";
    std::vector<std::pair<std::string, std::string>> aggs = {
        {"COUNT(*)", "count(*)"}, {"COUNT(F)", "count(F)"}, {"SUM(K)", "sum(K)"},
        {"MIN(K)", "min(K)"},     {"MAX(F)", "max(F)"},     {"AVG(K)", "avg(K)"}};
    std::string keys = key + (two ? ", " + key2 : "");
    c.engine = "SELECT " + keys;
    c.model = "SELECT " + keys;
    // One NULL for each key, so that the row for an empty input has as many columns as the grouped
    // query.
    std::string nullKeys = std::string("NULL") + (two ? ", NULL" : "");
    c.emptyGroupModel = "SELECT " + nullKeys;
    c.ignoreCase.assign(two ? 2 : 1, false);
    const int count = 1 + Pick(3);
    for (int i = 0; i < count; ++i) {
      const auto& a = aggs[Pick(static_cast<int>(aggs.size()))];
      c.engine += ", " + a.first;
      c.model += ", " + a.second;
      c.emptyGroupModel += ", " + a.second;
      c.ignoreCase.push_back(false);
    }
    c.engine += " FROM T1";
    c.model += " FROM T1";
    c.emptyGroupModel += " FROM T1";
    // Counts the rows that reach the grouping. It gets the same WHERE as the query, but no HAVING,
    // since that filters groups and not input rows.
    c.emptyInputModel = "SELECT COUNT(*) FROM T1";
    if (Chance(70)) {
      const Ex w = AddWhere(c, scope, 2);
      c.emptyGroupModel += " WHERE " + w.l;
      c.emptyInputModel += " WHERE " + w.l;
    }
    c.engine += " GROUP BY " + keys;
    c.model += " GROUP BY " + keys;
    if (Chance(50)) {
      // HAVING on aggregates that the select list may not show; a
      // comparison with an aggregate of no values (NULL) is false.
      static const char* const kHaving[][3] = {
          {"COUNT(*) > ", "count(*) > ", "0"},        {"SUM(K) > ", "sum(K) > ", "4"},
          {"AVG(F) < ", "avg(F) < ", "2"},            {"MIN(A) <= ", "min(A) <= ", "1"},
          {"MAX(K) - MIN(K) >= ", "max(K) - min(K) >= ", "1"}, {"COUNT(DISTINCT A) > ", "count(DISTINCT A) > ", "0"},
          {"SUM(A * F) > ", "sum(A * F) > ", "0"}};
      std::string e, l;
      const int terms = 1 + (Chance(35) ? 1 : 0);
      for (int i = 0; i < terms; ++i) {
        const auto& h = kHaving[Pick(static_cast<int>(std::size(kHaving)))];
        // The last entry is the lowest threshold and up to 2 is added, so SUM(K) is compared with
        // 4, 5 or 6.
        const std::string n = std::to_string(std::stoi(h[2]) + Pick(3));
        const bool orJoin = Chance(40);
        e += std::string(i ? (orJoin ? " OR " : " AND ") : "") + h[0] + n;
        l += std::string(i ? (orJoin ? " OR " : " AND ") : "") + "coalesce(" + h[1] + n + ", 0)";
      }
      c.engine += " HAVING " + e;
      c.model += " HAVING " + l;
      // The row of an empty input has to pass HAVING too: COUNT(*) > 0 refuses it, and then the
      // answer has no rows at all.
      c.emptyGroupModel += " HAVING " + l;
    }
    // Groups come out in ascending key order, NULL first.
    if (!two) c.orderKeys.push_back(0);
    // SQLite promises no order for its groups, so the model asks for one. With two keys nothing is
    // ordered and orderKeys stays empty, which leaves the sequence open.
    if (!two && key == "S") {
      c.model += " ORDER BY 1 COLLATE VX";
    } else if (!two) {
      c.model += " ORDER BY 1";
    }
    return c;
  }

  Case GroupedByExpression() {
    // GROUP BY the alias of a computed item groups by its value.
    Case c;
    const auto scope = Columns("T1", "");
    // The engine's key, SQLite's key with qualified columns, and a mark: s for a text key, which
    // needs the collation in ORDER BY, i for an integer.
    static const char* const kKeys[][3] = {{"A / 2", "T1.A / 2", "i"}, {"UPPER(S)", "vx_upper(T1.S)", "s"},
                                           {"B + 1", "T1.B + 1", "i"}, {"COALESCE(B, 9)", "coalesce(T1.B, 9)", "i"},
                                           {"SUBSTRING(S, 1, 1)", "vx_substr(T1.S, 1, 1)", "s"}};
    const auto& key = kKeys[Pick(5)];
    c.engine = std::string("SELECT ") + key[0] + " AS G, COUNT(*) AS N, SUM(K) AS T FROM T1";
    c.model = std::string("SELECT ") + key[1] + " AS G, count(*) AS N, sum(K) AS T FROM T1";
    // The key of an empty input is NULL even for COALESCE(B, 9): there is no row on which the
    // expression could be worked out.
    c.emptyGroupModel = "SELECT NULL, count(*), sum(K) FROM T1";
    c.emptyInputModel = "SELECT COUNT(*) FROM T1";
    if (Chance(60)) {
      const Ex w = AddWhere(c, scope, 2);
      c.emptyGroupModel += " WHERE " + w.l;
      c.emptyInputModel += " WHERE " + w.l;
    }
    c.engine += " GROUP BY G";
    c.model += std::string(" GROUP BY G ORDER BY 1") + (key[2][0] == 's' ? " COLLATE VX" : "");
    c.orderKeys.push_back(0);
    return c;
  }

  Case Join() {
    if (Chance(25)) return JoinThree();
    Case c;
    static const char* const kKinds[] = {"INNER JOIN", "LEFT JOIN", "RIGHT JOIN", "FULL JOIN", "LEFT OUTER JOIN",
                                         "JOIN", "CROSS JOIN", ","};
    const std::string kind = kKinds[Pick(8)];
    const std::string right = Chance(85) ? "T2" : "E";
    std::vector<Column> scope = Columns("T1", "T1");
    const std::vector<Column> rightCols = Columns(right, right);
    scope.insert(scope.end(), rightCols.begin(), rightCols.end());
    // The pairs join equal types or a real with an integer (F with A). Keys repeat and may be
    // NULL, so one row can find several partners or none.
    static const char* const kPairs[][2] = {{"A", "A"}, {"K", "K"}, {"S", "S"}, {"K", "A"}, {"F", "A"}, {"F", "F"}};
    const auto& pair = kPairs[Pick(6)];
    const std::string on = "T1." + std::string(pair[0]) + " = " + right + "." + pair[1];
    Items items;
    const int count = 2 + Pick(3);
    for (int i = 0; i < count; ++i) {
      // The first two outputs are T1.K and the right table's K, at index 6 after T1's six columns.
      // They show which rows were paired and which side an outer join filled with NULLs.
      const Column& col = i == 0 ? scope[0] : i == 1 ? scope[6] : PickColumn(scope);
      const std::string alias = " AS C" + std::to_string(i + 1);
      items.e += (i ? ", " : "") + col.name + alias;
      items.l += (i ? ", " : "") + Field(col).l + alias;
      items.types.push_back(col.ty);
    }
    std::string from = "T1 " + kind + " " + right, modelFrom = from;
    if (kind == ",") {
      from = modelFrom = "T1, " + right;
    }
    Ex where;
    bool hasWhere = false;
    if (kind == "," || kind == "CROSS JOIN") {
      // A comma join has no ON, so its join condition goes into WHERE. In the remaining cases, as
      // with CROSS JOIN, every pair of rows is kept: up to 14 times 10 at scale 1.
      if (kind == "," && Chance(80)) {
        where = {on, ModelCompare("T1." + std::string(pair[0]), "=", right + "." + pair[1], pair[0][0] == 'S', false)};
        hasWhere = true;
      }
    } else {
      std::string extraE, extraL;
      if (Chance(35)) {
        const Column* x = PickColumn(rightCols, Ty::Int);
        const std::string n = RandomInt(0, 5);
        extraE = " AND " + x->name + " > " + n;
        extraL = " AND coalesce(" + x->name + " > " + n + ", 0)";
      }
      if (Chance(30)) {
        // A condition on the left input only, in ON: an outer join still
        // keeps the left rows that fail it (with NULLs on the right).
        Ex x = Compare(Columns("T1", "T1"), 0);
        const bool orJoin = Chance(25);
        extraE += (orJoin ? " OR " : " AND ") + x.e;
        extraL += (orJoin ? " OR " : " AND ") + x.l;
      }
      from += " ON " + on + extraE;
      modelFrom += " ON " + on + extraL;
    }
    if (Chance(50)) {
      // Condition brackets its own AND and OR, so its text can follow an AND as it stands.
      Ex w = Condition(scope, 1);
      where = hasWhere ? Ex{where.e + " AND " + w.e, "(" + where.l + ") AND " + w.l} : w;
      hasWhere = true;
    }
    c.engine = "SELECT " + items.e + " FROM " + from + (hasWhere ? " WHERE " + where.e : "");
    c.model = "SELECT " + items.l + " FROM " + modelFrom + (hasWhere ? " WHERE " + where.l : "");
    if (Chance(30)) {
      auto [e, l] = OrderAll(items.types, c);
      c.engine += e;
      c.model += l;
    }
    return c;
  }

  // In the style of public SQL logic test corpora: arithmetic over several
  // columns, CASE against an aggregate subquery, subqueries correlated with
  // the same table under an alias, BETWEEN over expressions, ORDER BY
  // output numbers.
  Case CorpusStyle() {
    Case c;
    // A piece written by hand in both texts: e for the engine, l for SQLite.
    struct Item { const char* e; const char* l; };
    // Inside the subqueries the inner table is named X, so T1.A there means the outer row.
    // SQLite's text must keep that prefix, since a bare A would be the inner column. For A = 2, B
    // = 1 and K = 3 the item A + B * 2 + K * 3 gives 13, and a NULL in any of the three gives
    // NULL.
    static const Item kItems[] = {
        {"CASE WHEN A > (SELECT AVG(A) FROM T1) THEN A * 2 ELSE B * 10 END",
         "(CASE WHEN coalesce(T1.A > (SELECT avg(A) FROM T1), 0) THEN T1.A * 2 ELSE T1.B * 10 END)"},
        {"(SELECT COUNT(*) FROM T1 X WHERE X.A > T1.A AND X.B < T1.B)",
         "(SELECT count(*) FROM T1 X WHERE coalesce(X.A > T1.A, 0) AND coalesce(X.B < T1.B, 0))"},
        {"A + B * 2 + K * 3", "(T1.A + T1.B * 2 + T1.K * 3)"},
        {"ABS(B - A)", "abs(T1.B - T1.A)"},
        {"CASE WHEN A < B - 3 THEN 111 WHEN A <= B THEN 222 WHEN A < B + 3 THEN 333 ELSE 444 END",
         "(CASE WHEN coalesce(T1.A < T1.B - 3, 0) THEN 111 WHEN coalesce(T1.A <= T1.B, 0) THEN 222 WHEN "
         "coalesce(T1.A < T1.B + 3, 0) THEN 333 ELSE 444 END)"},
        {"(SELECT COUNT(*) FROM T1 X WHERE X.K < T1.K)", "(SELECT count(*) FROM T1 X WHERE coalesce(X.K < T1.K, 0))"},
        {"K - B", "(T1.K - T1.B)"},
        {"(SELECT MAX(X.F) FROM T1 X WHERE X.B = T1.B)", "(SELECT max(X.F) FROM T1 X WHERE coalesce(X.B = T1.B, 0))"},
    };
    // The BETWEEN entry follows the same rule as the Between builder: a NULL in any operand makes
    // it NULL. For K = 5, A = 2 and B = 1 it tests 6 against -7 and 15 and holds.
    static const Item kConds[] = {
        {"A > B", "coalesce(T1.A > T1.B, 0)"},
        {"K + B BETWEEN A + B - 10 AND A + 13",
         "(CASE WHEN (T1.K + T1.B) IS NULL OR (T1.A + T1.B - 10) IS NULL OR (T1.A + 13) IS NULL THEN NULL ELSE "
         "(T1.K + T1.B >= T1.A + T1.B - 10 AND T1.K + T1.B <= T1.A + 13) END)"},
        {"(B > K OR B < A)", "(coalesce(T1.B > T1.K, 0) OR coalesce(T1.B < T1.A, 0))"},
        {"EXISTS (SELECT 1 FROM T1 X WHERE X.A < T1.B)", "EXISTS (SELECT 1 FROM T1 X WHERE coalesce(X.A < T1.B, 0))"},
        {"A IS NOT NULL", "T1.A IS NOT NULL"},
        {"K > (SELECT AVG(K) FROM T1)", "coalesce(T1.K > (SELECT avg(K) FROM T1), 0)"},
    };
    const int count = 1 + Pick(4);
    std::vector<Ty> types;
    for (int i = 0; i < count; ++i) {
      const Item& item = kItems[Pick(static_cast<int>(std::size(kItems)))];
      const std::string alias = " AS C" + std::to_string(i + 1);
      c.engine += std::string(i ? ", " : "") + item.e + alias;
      c.model += std::string(i ? ", " : "") + item.l + alias;
      // Int for every item, also for the one that gives MAX(X.F). OrderAll uses the type just to
      // tell texts apart, and no item here is a text.
      types.push_back(Ty::Int);
    }
    c.engine = "SELECT " + c.engine + " FROM T1";
    c.model = "SELECT " + c.model + " FROM T1";
    const int conds = Pick(3);
    for (int i = 0; i < conds; ++i) {
      const Item& cond = kConds[Pick(static_cast<int>(std::size(kConds)))];
      const bool orJoin = i > 0 && Chance(40);
      // At most two conditions are joined, so AND and OR do not meet at this level without
      // brackets.
      c.engine += std::string(i == 0 ? " WHERE " : orJoin ? " OR " : " AND ") + cond.e;
      c.model += std::string(i == 0 ? " WHERE " : orJoin ? " OR " : " AND ") + cond.l;
    }
    if (Chance(60)) {
      auto [e, l] = OrderAll(types, c);
      c.engine += e;
      c.model += l;
    }
    return c;
  }

  Case GroupedJoin() {
    // Grouping over a join, HAVING on an aggregate that is not shown, and
    // a derived table that groups.
    Case c;
    static const char* const kKinds[] = {"INNER JOIN", "LEFT JOIN", "RIGHT JOIN", "FULL JOIN"};
    const std::string kind = kKinds[Pick(4)];
    if (Chance(35)) {
      c.engine = "SELECT Q.G, Q.N FROM (SELECT B AS G, COUNT(*) AS N FROM T1 GROUP BY B) Q WHERE Q.N > " + RandomInt(0, 2);
      // The threshold is copied as the last character of the engine's text, which works while
      // RandomInt(0, 2) gives a single digit. The one row of an empty grouping would have N = 0,
      // and no threshold here lets it through, so no text for an empty input is needed.
      c.model = "SELECT Q.G, Q.N FROM (SELECT B AS G, count(*) AS N FROM T1 GROUP BY B) Q WHERE Q.N > " +
                c.engine.substr(c.engine.size() - 1);
      // The derived grouping of an empty T1 still gives its one row.
      return c;
    }
    // COUNT(*) and COUNT(T2.K) part on outer joins: a T1 row without a partner adds 1 to the first
    // and nothing to the second, because its T2.K is NULL.
    c.engine = "SELECT T1.B, COUNT(*), COUNT(T2.K), MAX(T2.F) FROM T1 " + kind + " T2 ON T1.A = T2.A";
    c.model = "SELECT T1.B, count(*), count(T2.K), max(T2.F) FROM T1 " + kind + " T2 ON T1.A = T2.A";
    c.emptyGroupModel = "SELECT NULL, count(*), count(T2.K), max(T2.F) FROM T1 " + kind + " T2 ON T1.A = T2.A";
    c.emptyInputModel = "SELECT COUNT(*) FROM T1 " + kind + " T2 ON T1.A = T2.A";
    c.ignoreCase.assign(4, false);
    c.engine += " GROUP BY T1.B";
    c.model += " GROUP BY T1.B";
    if (Chance(50)) {
      const std::string n = RandomInt(0, 5);
      c.engine += " HAVING MAX(T1.K) > " + n;
      c.model += " HAVING coalesce(max(T1.K) > " + n + ", 0)";
      c.emptyGroupModel += " HAVING coalesce(max(T1.K) > " + n + ", 0)";
    }
    c.model += " ORDER BY 1";
    c.orderKeys.push_back(0);
    return c;
  }

  Case MixedTypes() {
    // Comparisons across types: a real against an integer column, a date
    // against a text constant (read as a date), a date plus days.
    Case c;
    const auto scope = Columns("T1", "");
    std::string e, l;
    switch (Pick(4)) {
      case 0: {
        const char* op = PickOperator();
        e = std::string("F ") + op + " A";
        l = std::string("coalesce(T1.F ") + op + " T1.A, 0)";
        break;
      }
      case 1: {
        const char* op = PickOperator();
        const std::string d = RandomDate();
        e = std::string("D ") + op + " '" + d + "'";
        // A date column against a text constant is one of the comparisons that put NULL lowest, so
        // a NULL D satisfies D < '2004-01-01'. No collation is needed: dates in this form order
        // correctly as plain texts.
        l = ModelCompare("T1.D", op, "'" + d + "'", false, true);
        break;
      }
      case 2: {
        const char* op = PickOperator();
        const std::string n = RandomInt(1, 60), d = RandomDate();
        e = "D + " + n + " " + op + " DATE '" + d + "'";
        // SQLite adds the days with date(), which gives the same YYYY-MM-DD form: 2004-02-29 plus
        // 1 day is 2004-03-01. A NULL date stays NULL and the comparison becomes 0.
        l = "coalesce(date(T1.D, '+" + n + " days') " + op + " '" + d + "', 0)";
        break;
      }
      default: {
        const char* op = PickOperator();
        e = std::string("K ") + op + " F";
        l = std::string("coalesce(T1.K ") + op + " T1.F, 0)";
      }
    }
    c.engine = "SELECT K, F, D FROM T1 WHERE " + e;
    c.model = "SELECT T1.K, T1.F, T1.D FROM T1 WHERE " + l;
    return c;
  }

  Case NestedSubqueries() {
    if (Chance(60)) return OuterReferences();
    // A subquery inside a subquery, each correlated with the level just
    // outside it.
    Case c;
    const std::string op = Chance(50) ? "EXISTS" : "NOT EXISTS";
    const std::string n = RandomInt(0, 4);
    c.engine = "SELECT T1.K, T1.S FROM T1 WHERE " + op +
               " (SELECT * FROM T2 X WHERE X.A = T1.A AND X.K IN (SELECT Y.K FROM T2 Y WHERE Y.F > X.F OR Y.K < " + n +
               "))";
    // X.K IN (...) is turned into EXISTS with Y.K IS X.K, since IN over a subquery lets NULL find
    // NULL. The OR has to stay in its brackets, or the lookup would apply to its second half
    // alone.
    c.model = "SELECT T1.K, T1.S FROM T1 WHERE " + op +
              " (SELECT 1 FROM T2 X WHERE coalesce(X.A = T1.A, 0) AND EXISTS (SELECT 1 FROM T2 Y WHERE "
              "(coalesce(Y.F > X.F, 0) OR coalesce(Y.K < " + n + ", 0)) AND Y.K IS X.K))";
    if (Chance(40)) {
      c.engine += " ORDER BY T1.K DESC";
      c.model += " ORDER BY T1.K DESC";
      // Just the first column is fixed: K may repeat, and rows with the same K can come in either
      // order.
      c.orderKeys.push_back(0);
    }
    return c;
  }

  // A column of an inner scope against one of an outer scope, both
  // qualified: a strict comparison.
  Ex Correlate(const std::vector<Column>& inner, const std::vector<Column>& outer) {
    // Int stands twice to get half the draws. Dates are left out because the inner tables T2 and E
    // have no date column to compare.
    static const Ty kTypes[] = {Ty::Int, Ty::Int, Ty::Real, Ty::Str};
    const Ty ty = kTypes[Pick(4)];
    const Column* i = PickColumn(inner, ty);
    const Column* o = PickColumn(outer, ty);
    if (!i || !o) return Compare(inner, 0);
    const char* op = Chance(50) ? "=" : PickOperator();
    return {i->name + " " + op + " " + o->name, ModelCompare(Field(*i).l, op, Field(*o).l, ty == Ty::Str, false)};
  }

  // Subqueries two levels deep whose innermost query reads the outermost
  // row (and maybe the middle one): EXISTS, IN and a scalar COUNT at each
  // level, in WHERE or in the select list; the middle level may be a join.
  Case OuterReferences() {
    Case c;
    const auto outer = Columns("T1", "T1");
    const std::string middleTable = Chance(85) ? "T2" : "E";
    const std::string innerTable = Chance(70) ? "T2" : "T1";
    const auto middle = Columns(middleTable, "X");
    const auto inner = Columns(innerTable, "Y");
    // The innermost condition: always the outermost row, often the middle
    // one too, sometimes a plain test.
    Ex w = Correlate(inner, outer);
    if (Chance(60)) {
      Ex m = Correlate(inner, middle);
      const bool orJoin = Chance(30);
      // The brackets are needed for the OR form, as more conditions are joined to this one with
      // AND below.
      w = {"(" + w.e + (orJoin ? " OR " : " AND ") + m.e + ")", "(" + w.l + (orJoin ? " OR " : " AND ") + m.l + ")"};
    }
    if (Chance(30)) {
      Ex p = Compare(inner, 0);
      w = {w.e + " AND " + p.e, w.l + " AND " + p.l};
    }
    // Ends in WHERE because the innermost query has at least the correlation with the outermost
    // row.
    const std::string innerFrom = " FROM " + innerTable + " Y WHERE ";
    Ex innerTest;
    switch (Pick(3)) {
      case 0: {
        const bool negated = Chance(35);
        innerTest = {std::string(negated ? "NOT " : "") + "EXISTS (SELECT *" + innerFrom + w.e + ")",
                     std::string(negated ? "NOT " : "") + "EXISTS (SELECT 1" + innerFrom + w.l + ")"};
        break;
      }
      case 1: {
        // IN over a subquery: NULL finds NULL, never NULL itself.
        const bool negated = Chance(35);
        const std::string col = Chance(50) ? "K" : "A";
        // IS is SQLite's equality that takes NULL as equal to NULL, so the lookup gives 0 or 1 and
        // its negation loses no rows.
        const std::string test = "EXISTS (SELECT 1" + innerFrom + w.l + " AND Y." + col + " IS X.K)";
        innerTest = {std::string("X.K") + (negated ? " NOT IN" : " IN") + " (SELECT Y." + col + innerFrom + w.e + ")",
                     negated ? "NOT " + test : test};
        break;
      }
      default: {
        const char* op = PickOperator();
        // COUNT(*) is never NULL, so just a NULL X.A can make this comparison false for lack of a
        // value.
        innerTest = {std::string("X.A ") + op + " (SELECT COUNT(*)" + innerFrom + w.e + ")",
                     ModelCompare("X.A", op, "(SELECT count(*)" + innerFrom + w.l + ")", false, false)};
      }
    }
    // The middle level: its own correlation with the outermost row, maybe.
    Ex mid = innerTest;
    if (Chance(50)) {
      Ex m = Correlate(middle, outer);
      mid = {m.e + " AND " + mid.e, m.l + " AND " + mid.l};
    }
    std::string middleFrom = " FROM " + middleTable + " X", middleModelFrom = middleFrom;
    if (Chance(20)) {
      // The middle level is a join: its conditions land on the join.
      middleFrom += " INNER JOIN T1 Z ON Z.K = X.K";
      middleModelFrom += " INNER JOIN T1 Z ON Z.K = X.K";
    }
    switch (Pick(3)) {
      case 0: {
        const bool negated = Chance(30);
        c.engine = std::string("SELECT T1.K, T1.A FROM T1 WHERE ") + (negated ? "NOT " : "") + "EXISTS (SELECT *" +
                   middleFrom + " WHERE " + mid.e + ")";
        c.model = std::string("SELECT T1.K, T1.A FROM T1 WHERE ") + (negated ? "NOT " : "") + "EXISTS (SELECT 1" +
                  middleModelFrom + " WHERE " + mid.l + ")";
        break;
      }
      case 1: {
        c.engine = "SELECT T1.K, (SELECT COUNT(*)" + middleFrom + " WHERE " + mid.e + ") AS N FROM T1";
        c.model = "SELECT T1.K, (SELECT count(*)" + middleModelFrom + " WHERE " + mid.l + ") AS N FROM T1";
        break;
      }
      default: {
        const bool negated = Chance(30);
        // The condition built for the middle level has no OR outside brackets, so the lookup can
        // be added with a plain AND.
        const std::string test = "EXISTS (SELECT 1" + middleModelFrom + " WHERE " + mid.l + " AND X.A IS T1.A)";
        c.engine = std::string("SELECT T1.K, T1.S FROM T1 WHERE T1.A") + (negated ? " NOT IN" : " IN") +
                   " (SELECT X.A" + middleFrom + " WHERE " + mid.e + ")";
        c.model = "SELECT T1.K, T1.S FROM T1 WHERE " + (negated ? "NOT " + test : test);
      }
    }
    if (Chance(30)) {
      c.engine += " ORDER BY 1";
      c.model += " ORDER BY 1";
      c.orderKeys.push_back(0);
    }
    return c;
  }

  Case JoinThree() {
    // Three inputs: T1, T2 and T2 again as Y (or E), joined by keys, with
    // outer kinds mixed.
    Case c;
    static const char* const kKinds[] = {"INNER JOIN", "LEFT JOIN", "RIGHT JOIN", "FULL JOIN"};
    const std::string k1 = kKinds[Pick(4)], k2 = kKinds[Pick(4)];
    const std::string third = Chance(75) ? "T2 Y" : "E Y";
    // USING is kept to the inner kind, where both A columns hold the same value. The outputs are
    // all qualified, so the single merged column that USING makes does not show in the result.
    const bool usingKey = Chance(25) && k1 == "INNER JOIN";
    std::string e = "SELECT T1.K AS C1, T2.K AS C2, Y.K AS C3, Y.S AS C4 FROM T1 " + k1 + " T2 ";
    std::string l = e;
    if (usingKey) {
      e += "USING (A)";
      l += "ON T1.A = T2.A";
    } else {
      e += "ON T1.A = T2.A";
      l += "ON T1.A = T2.A";
    }
    // The second join may hang on T2 or go back to T1. After an outer first join these columns may
    // be NULL, and such rows find no partner by equality.
    static const char* const kSecond[] = {"T2.K = Y.K", "T1.S = Y.S", "T2.A = Y.A"};
    const std::string on2 = kSecond[Pick(3)];
    e += " " + k2 + " " + third + " ON " + on2;
    l += " " + k2 + " " + third + " ON " + on2;
    c.engine = e;
    c.model = l;
    if (Chance(40)) {
      std::vector<Column> scope = Columns("T1", "T1");
      // Tested after the joins, so T1's columns may be the NULLs of a RIGHT or FULL JOIN. A test
      // such as T1.S < 'bob' keeps those rows, as NULL sorts below the text.
      Ex w = Compare(scope, 0);
      c.engine += " WHERE " + w.e;
      c.model += " WHERE " + w.l;
    }
    return c;
  }

  Case SetOperation() {
    if (Chance(25)) return SetOperationThree();
    Case c;
    static const char* const kOps[] = {"UNION", "UNION ALL", "INTERSECT", "EXCEPT", "INTERSECT ALL", "EXCEPT ALL"};
    const std::string op = kOps[Pick(6)];
    static const char* const kLists[] = {"A", "S", "A, S", "K, F", "S, A"};
    const std::string list = kLists[Pick(5)];
    std::string modelList;
    std::vector<Ty> types;
    int n = 0;
    // Splits the list at ", " to give each column a numbered name and a type. For "A, S" it takes
    // A, jumps from the comma at 1 to 3, takes S and stops at the end, leaving A AS c1, S AS c2.
    for (std::size_t start = 0; start < list.size();) {
      std::size_t comma = list.find(", ", start);
      const std::string col = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      modelList += (n ? ", " : "") + col + " AS c" + std::to_string(n + 1);
      types.push_back(col == "S" ? Ty::Str : col == "F" ? Ty::Real : Ty::Int);
      ++n;
      start = comma == std::string::npos ? list.size() : comma + 2;
    }
    auto side = [&](const std::string& table, std::string& e, std::string& l) {
      e = "SELECT " + list + " FROM " + table;
      l = "SELECT " + modelList + " FROM " + table;
      if (Chance(60)) {
        Ex w = Condition(Columns(table, ""), 1);
        e += " WHERE " + w.e;
        l += " WHERE " + w.l;
      }
    };
    std::string le, ll, re, rl;
    side(Chance(20) ? "T2" : "T1", le, ll);
    side(Chance(80) ? "T2" : Chance(50) ? "E" : "T1", re, rl);
    c.engine = le + " " + op + " " + re;
    // SQLite has no ALL form for these two, so they are written as a lookup. With 1, 1, 2 on the
    // left and a single 1 on the right, INTERSECT ALL gives 1, 1 and EXCEPT ALL gives 2; the
    // copies are not counted against each other.
    if (op == "INTERSECT ALL" || op == "EXCEPT ALL") {
      // INTERSECT ALL keeps every left row that has an equal right row,
      // EXCEPT ALL every left row that has none (NULL equals NULL).
      std::string match;
      for (int i = 1; i <= n; ++i) {
        const std::string ci = "c" + std::to_string(i);
        match += (i > 1 ? " AND " : "") + std::string("r.") + ci + " IS l." + ci;
      }
      c.model = "SELECT * FROM (" + ll + ") l WHERE " + (op == "EXCEPT ALL" ? "NOT " : "") + "EXISTS (SELECT 1 FROM (" +
                rl + ") r WHERE " + match + ")";
    } else {
      c.model = ll + " " + op + " " + rl;
    }
    if (Chance(40)) {
      auto [e, l] = OrderAll(types, c);
      c.engine += e;
      // The whole operation becomes a derived table, so that the ORDER BY covers the combined rows
      // and not the last SELECT.
      c.model = "SELECT * FROM (" + c.model + ")" + l;
    }
    return c;
  }

  Case SetOperationThree() {
    // INTERSECT binds tighter than UNION and EXCEPT, which go left to right.
    Case c;
    static const char* const kOps[] = {"UNION", "UNION ALL", "EXCEPT", "INTERSECT"};
    const std::string op1 = kOps[Pick(4)], op2 = kOps[Pick(4)];
    auto side = [&](const std::string& table, std::string& e, std::string& l) {
      e = "SELECT A, S FROM " + table;
      l = "SELECT " + table + ".A AS c1, " + table + ".S AS c2 FROM " + table;
      if (Chance(60)) {
        Ex w = Condition(Columns(table, ""), 1);
        e += " WHERE " + w.e;
        l += " WHERE " + w.l;
      }
    };
    std::string e1, l1, e2, l2, e3, l3;
    side("T1", e1, l1);
    side("T2", e2, l2);
    side(Chance(50) ? "T1" : "T2", e3, l3);
    c.engine = e1 + " " + op1 + " " + e2 + " " + op2 + " " + e3;
    // SQLite gives all these operators the same rank and works from left to right. For UNION
    // followed by INTERSECT it would join the first two first, so the INTERSECT pair is put in a
    // derived table. If the first is an INTERSECT too, left to right is already the right reading.
    if (op2 == "INTERSECT" && op1 != "INTERSECT")
      c.model = l1 + " " + op1 + " SELECT * FROM (" + l2 + " INTERSECT " + l3 + ")";
    else
      c.model = l1 + " " + op1 + " " + l2 + " " + op2 + " " + l3;
    return c;
  }

  Case DivisionByZero() {
    // Dividing by zero is an error, where SQLite gives NULL; a NULL
    // operand gives NULL without one.
    Case c;
    const auto scope = Columns("T1", "");
    Ex w = Condition(scope, 1);
    if (Chance(50)) {
      c.engine = "SELECT K, A / (B - B) FROM T1 WHERE " + w.e;
      c.model = "SELECT T1.K, NULL FROM T1 WHERE " + w.l;
      // Finds the rows on which the division has two known operands and so must fail. If there are
      // none, A or B is NULL in each kept row, and the NULL in the model's list is the expected
      // value.
      c.failsWhenModel = "SELECT 1 FROM T1 WHERE T1.A IS NOT NULL AND T1.B IS NOT NULL AND " + w.l;
    } else {
      c.engine = "SELECT K FROM T1 WHERE (" + w.e + ") AND K / (A - A) > 0";
      // No row can pass: the divisor is zero or, for a NULL A, the quotient is NULL, and NULL > 0
      // does not hold. What remains to check is whether the engine fails.
      c.model = "SELECT T1.K FROM T1 WHERE 0";
      c.failsWhenModel = "SELECT 1 FROM T1 WHERE (" + w.l + ") AND T1.A IS NOT NULL";
      c.mayFail = true;
    }
    return c;
  }

  Case Derived() {
    Case c;
    const auto base = Columns("T1", "");
    Ex w = Condition(base, 1);
    c.engine = "SELECT Q.C1, Q.C2 FROM (SELECT A AS C1, S AS C2, K FROM T1 WHERE " + w.e + ") Q";
    c.model = "SELECT Q.C1, Q.C2 FROM (SELECT A AS C1, S AS C2, K FROM T1 WHERE " + w.l + ") Q";
    // The columns of Q written by hand, as Columns knows just the base tables. K is not shown by
    // the outer SELECT but may be used in its WHERE. Reals and dates are absent, so the builders
    // fall back to constants or other types.
    std::vector<Column> scope = {{"Q.C1", Ty::Int, "Q.C1"}, {"Q.C2", Ty::Str, "Q.C2"}, {"Q.K", Ty::Int, "Q.K"}};
    if (Chance(70)) {
      AddWhere(c, scope, 1);
    }
    return c;
  }

  Case TopRows() {
    Case c;
    const auto scope = Columns("T1", "");
    Items items = SelectList(scope, 1 + Pick(2), Chance(50));
    const int n = 1 + Pick(5);
    const bool skip = Chance(30);
    const int first = 1 + Pick(4);
    // The second number is the first row to return, counted from 1, while OFFSET counts the rows
    // to skip. TOP 3, 2 becomes LIMIT 3 OFFSET 1 and gives rows 2 to 4.
    c.engine = "SELECT TOP " + std::to_string(n) + (skip ? ", " + std::to_string(first) : "") + " " + items.e +
               " FROM T1";
    c.model = "SELECT " + items.l + " FROM T1";
    if (Chance(60)) {
      AddWhere(c, scope, 1);
    }
    if (Chance(75)) {
      auto [e, l] = OrderAll(items.types, c);
      c.engine += e;
      c.model += l + " LIMIT " + std::to_string(n) + (skip ? " OFFSET " + std::to_string(first - 1) : "");
    } else {
      // Without an order any n rows are a right answer, so the number is handed on in top. The
      // model is then left uncut unless rows are skipped: with 10 rows, TOP 3, 9 can give just 2,
      // and LIMIT with OFFSET works that out.
      c.top = n;
      if (skip) {
        // Rows from the first-th on: at most n of them.
        c.model = "SELECT * FROM (" + c.model + ") LIMIT " + std::to_string(n) + " OFFSET " + std::to_string(first - 1);
      }
    }
    return c;
  }

  Case Dml() {
    Case c;
    c.dml = true;
    // The target's columns are qualified on both sides, since the subqueries here read other
    // tables with the same column names.
    const auto scope = Columns("T1", "T1");
    switch (Pick(7)) {
      case 4: {
        // The row form: every column from one row of a subquery (NULLs
        // when it has none).
        auto [e, l] = SubqueryBody(scope);
        // Both values come from aggregates, so the subquery gives exactly one row; when nothing
        // matches, A and S both become NULL.
        c.engine = "UPDATE T1 SET (A, S) = (SELECT MAX(X.A), MIN(X.S)" + e + ")";
        c.model = "UPDATE T1 SET (A, S) = (SELECT max(X.A), min(X.S COLLATE VXCI)" + l + ")";
        if (Chance(60)) {
          AddWhere(c, scope, 1);
        }
        break;
      }
      case 5: {
        const std::string a = RandomInt(-3, 8), k = RandomInt(20, 30);
        const std::string s = Quote(RandomText());
        // A text longer than the column's 30 characters goes in cut.
        const std::string text = RandomText() + " " + RandomText();
        c.engine = "INSERT INTO T2 (K, A, S) VALUES (" + k + ", " + a + ", " + s + "), (" + k + ", NULL, NULL), (" +
                   a + ", " + k + ", " + Quote(text) + ")";
        // The cut is made before quoting, so added quote marks do not count toward the 30. Two
        // long texts make up to 51 characters; of annotated-bibliography-10 and a second such
        // text, the first 25, the blank and anno remain.
        c.model = "INSERT INTO T2 (K, A, S) VALUES (" + k + ", " + a + ", " + s + "), (" + k + ", NULL, NULL), (" +
                  a + ", " + k + ", " + Quote(text.substr(0, 30)) + ")";
        break;
      }
      case 6: {
        Ex v = Numeric(Columns("T1", "T1"), 1);
        Ex t = String(Columns("T1", "T1"), 1);
        Ex w = Condition(scope, 2);
        // A text longer than the column is cut to the column's 30
        // characters (SQLite would keep it whole).
        if (Chance(40)) t = {"(" + t.e + " || ' ' || " + t.e + ")",
                             "(CASE WHEN " + t.l + " IS NULL THEN NULL ELSE " + t.l + " || ' ' || " + t.l + " END)", Ty::Str};
        c.engine = "UPDATE T1 SET B = " + v.e + ", S = " + t.e + " WHERE " + w.e;
        // v and t may read B and S themselves. Both assignments work from the row as it was before
        // the update, so their order does not matter. vx_substr also turns an empty text into
        // NULL, as the dialect keeps none.
        c.model = "UPDATE T1 SET B = CAST(" + v.l + " AS INTEGER), S = vx_substr(" + t.l + ", 1, 30) WHERE " + w.l;
        break;
      }
      case 0: {
        Ex v = Numeric(Columns("T1", "T1"), 2);
        Ex w = Condition(scope, 2);
        c.engine = "UPDATE T1 SET B = " + v.e + " WHERE " + w.e;
        // An INTEGER column keeps the whole part of a real value.
        c.model = "UPDATE T1 SET B = CAST(" + v.l + " AS INTEGER) WHERE " + w.l;
        break;
      }
      case 1: {
        auto [e, l] = SubqueryBody(scope);
        static const char* const kAggs[][2] = {{"MAX(X.A)", "max(X.A)"}, {"COUNT(*)", "count(*)"}, {"SUM(X.K)", "sum(X.K)"}};
        const int a = Pick(3);
        c.engine = std::string("UPDATE T1 SET A = (SELECT ") + kAggs[a][0] + e + ")";
        // Without a WHERE every row of T1 is updated. For a row whose subquery finds nothing,
        // COUNT(*) stores 0, while MAX and SUM store NULL.
        c.model = std::string("UPDATE T1 SET A = (SELECT ") + kAggs[a][1] + l + ")";
        if (Chance(50)) {
          AddWhere(c, scope, 1);
        }
        break;
      }
      case 2: {
        Ex w = Condition(scope, 2);
        c.engine = "DELETE FROM T1 WHERE " + w.e;
        c.model = "DELETE FROM T1 WHERE " + w.l;
        break;
      }
      default: {
        Ex w = Condition(scope, 2);
        // Reads T1 and writes T2, so the statement does not see its own new rows. At scale 1 the
        // added 100 keeps the new keys, 101 to 114, apart from T2's own, which end at 10.
        c.engine = "INSERT INTO T2 (K, A, F, S) SELECT K + 100, A, F, S FROM T1 WHERE " + w.e;
        c.model = "INSERT INTO T2 (K, A, F, S) SELECT K + 100, A, F, S FROM T1 WHERE " + w.l;
        break;
      }
    }
    return c;
  }
};

}  // namespace vsx::sqldiff
