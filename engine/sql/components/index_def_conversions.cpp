/*
 * Translates index definitions between the advanced, the engine's and the dataset's form. The
 * advanced and dataset forms keep columns as separated text, the engine form as one record per
 * column, so the work towards the engine is splitting and checking, and the way back is joining.
 * The advanced and dataset forms exchange their texts and options unchanged. The list versions
 * clear the target first and then convert one index after another.
 */
#include "engine/sql/components/index_def_conversions.h"

#include <algorithm>

#include "engine/sql/components/field_def_conversions.h"
#include "engine/storage/base/engine_error.h"
#include "platform/collation.h"
#include "platform/integer_text.h"

namespace vsx {
namespace {

// Blanks and control characters at either end go, as the class library's Trim does.
std::string_view Trimmed(std::string_view text) noexcept {
  // Without the cast, characters from 0x80 up would be negative where char is signed, and accented
  // letters at either end would be trimmed as blanks.
  const auto isSpace = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool ContainsName(const std::vector<std::string>& names, std::string_view name) {
  return std::any_of(names.begin(), names.end(),
                     [name](const std::string& entry) { return platform::CollateA(entry, name, true) == 0; });
}

// Appends item to a ";"-separated list.
void AppendEntry(std::string& list, std::string_view item) {
  if (!list.empty()) list += ';';
  list += item;
}

}  // namespace

// Appends to list without clearing it, and takes commas as semicolons. Empty entries between
// separators are kept so that positions still match: "10;;20" gives "10", "" and "20". A separator
// at the very end adds nothing, so "A;" gives only "A".
void SplitFieldNames(std::vector<std::string>& list, std::string_view text) {
  std::string separated(text);
  std::replace(separated.begin(), separated.end(), ',', ';');
  std::size_t position = 0;
  while (position < separated.size()) {
    std::size_t end = separated.find(';', position);
    if (end == std::string::npos) end = separated.size();
    list.emplace_back(Trimmed(std::string_view(separated).substr(position, end - position)));
    position = end + 1;
  }
}

void AdvIndexDefToEngineIndexDef(const TVSXAdvIndexDef& advIndexDef, TVSXIndexDef& engineIndexDef,
                                 const platform::TFieldDefs& fieldDefs) {
  if (advIndexDef.Name.empty())
    throw EVSXException::CreateFmt(20048, "Invalid index name '%s'", {advIndexDef.Name});
  if (advIndexDef.Fields.empty())
    throw EVSXException::CreateFmt(20049, "Cannot find index field '%s'", {advIndexDef.Fields});
  std::vector<std::string> fields;
  std::vector<std::string> descFields;
  std::vector<std::string> caseInsFields;
  std::vector<std::string> sizes;
  SplitFieldNames(fields, advIndexDef.Fields);
  SplitFieldNames(descFields, advIndexDef.DescFields);
  SplitFieldNames(caseInsFields, advIndexDef.CaseInsFields);
  SplitFieldNames(sizes, advIndexDef.MaxIndexedSizes);
  // Every column is checked before the target changes.
  for (const std::string& name : fields)
    if (!FieldDefExists(fieldDefs, name))
      throw EVSXException::CreateFmt(20050, "Cannot find index field '%s'", {name});
  // The columns are built apart from the target because StrToInt can still raise on a size that is
  // not a number; engineIndexDef is unchanged up to that point.
  std::vector<TVSXIndexColumn> columns(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    TVSXIndexColumn& column = columns[i];
    column.FieldName = fields[i];
    // A DescFields list, once given, decides alone: with Fields "A;B", DescFields "B" and
    // ixDescending set, only B is descending. Without the list, ixDescending applies to every
    // column. CaseInsFields and ixCaseInsensitive work the same way.
    column.Descending = descFields.empty() ? (advIndexDef.Options & platform::ixDescending) != 0
                                           : ContainsName(descFields, fields[i]);
    column.CaseInsensitive = caseInsFields.empty() ? (advIndexDef.Options & platform::ixCaseInsensitive) != 0
                                                   : ContainsName(caseInsFields, fields[i]);
    // Sizes go by position, not by name. For Fields "A;B;C" and MaxIndexedSizes "20;;" the split
    // gives "20" and "", so A gets 20, B has an empty entry and C has none, and both take the
    // default.
    column.MaxIndexedSize = i < sizes.size() && !sizes[i].empty() ? platform::StrToInt(sizes[i])
                                                                  : TVSXIndexColumn::kDefaultMaxIndexedSize;
  }
  engineIndexDef.SetName(advIndexDef.Name);
  engineIndexDef.SetUnique((advIndexDef.Options & platform::ixUnique) != 0);
  engineIndexDef.SetPrimary((advIndexDef.Options & platform::ixPrimary) != 0);
  engineIndexDef.SetTemporary(advIndexDef.Temporary);
  engineIndexDef.SetColumnCount(static_cast<std::int32_t>(columns.size()));
  for (std::size_t i = 0; i < columns.size(); ++i)
    engineIndexDef.GetColumn(static_cast<std::int32_t>(i)) = std::move(columns[i]);
}

void AdvIndexDefsToEngineIndexDefs(const TVSXAdvIndexDefs& advDefs, TVSXIndexDefs& engineIndexDefs,
                                   const platform::TFieldDefs& fieldDefs) {
  // AddCreated runs before each conversion, so when one raises, the list holds the indexes
  // converted so far and a last entry not yet filled.
  engineIndexDefs.Clear();
  for (std::int32_t i = 0; i < advDefs.Count(); ++i)
    AdvIndexDefToEngineIndexDef(advDefs.Items(i), engineIndexDefs.AddCreated(), fieldDefs);
}

void EngineIndexDefToAdvIndexDef(const TVSXIndexDef& engineIndexDef, TVSXAdvIndexDef& advIndexDef) {
  advIndexDef.Name = engineIndexDef.Name();
  // The four texts are emptied first because AppendEntry only adds to what is there.
  advIndexDef.Fields.clear();
  advIndexDef.DescFields.clear();
  advIndexDef.CaseInsFields.clear();
  advIndexDef.MaxIndexedSizes.clear();
  for (std::int32_t i = 0; i < engineIndexDef.GetColumnCount(); ++i) {
    const TVSXIndexColumn& column = engineIndexDef.GetColumn(i);
    AppendEntry(advIndexDef.Fields, column.FieldName);
    // An index on A ascending and B descending gives Fields "A;B" and DescFields "B". Sizes are
    // written for every column, since they are matched by position when read back.
    if (column.Descending) AppendEntry(advIndexDef.DescFields, column.FieldName);
    if (column.CaseInsensitive) AppendEntry(advIndexDef.CaseInsFields, column.FieldName);
    AppendEntry(advIndexDef.MaxIndexedSizes, std::to_string(column.MaxIndexedSize));
  }
  // ixDescending and ixCaseInsensitive stay unset, as the lists carry both per column. With an
  // empty list and no option, the conversion back reads every column as ascending and not
  // case-insensitive, which matches the engine index.
  advIndexDef.Options = 0;
  if (engineIndexDef.Unique()) advIndexDef.Options |= platform::ixUnique;
  if (engineIndexDef.Primary()) advIndexDef.Options |= platform::ixPrimary;
  advIndexDef.Temporary = engineIndexDef.Temporary();
}

void EngineIndexDefsToAdvIndexDefs(const TVSXIndexDefs& engineIndexDefs, TVSXAdvIndexDefs& advDefs) {
  advDefs.Clear();
  for (std::int32_t i = 0; i < engineIndexDefs.GetCount(); ++i)
    EngineIndexDefToAdvIndexDef(engineIndexDefs.GetIndexDef(i), advDefs.AddIndexDef());
}

void AdvIndexDefsToIndexDefs(const TVSXAdvIndexDefs& advDefs, platform::TIndexDefs& indexDefs) {
  indexDefs.Clear();
  for (std::int32_t i = 0; i < advDefs.Count(); ++i) {
    const TVSXAdvIndexDef& adv = advDefs.Items(i);
    platform::TIndexDef& def = *indexDefs.AddIndexDef();
    // Temporary and MaxIndexedSizes are not passed on to the dataset form.
    def.Name = adv.Name;
    def.Fields = adv.Fields;
    def.DescFields = adv.DescFields;
    def.CaseInsFields = adv.CaseInsFields;
    def.Options = adv.Options;
  }
}

void IndexDefsToAdvIndexDefs(const platform::TIndexDefs& indexDefs, TVSXAdvIndexDefs& advDefs) {
  advDefs.Clear();
  for (int i = 0; i < indexDefs.Count(); ++i) {
    const platform::TIndexDef& def = *indexDefs.Items(i);
    // Temporary and MaxIndexedSizes stay as AddIndexDef made them, so an index taken through the
    // dataset form and back loses its own values for both.
    TVSXAdvIndexDef& adv = advDefs.AddIndexDef();
    adv.Name = def.Name;
    adv.Fields = def.Fields;
    adv.DescFields = def.DescFields;
    adv.CaseInsFields = def.CaseInsFields;
    adv.Options = def.Options;
  }
}

}  // namespace vsx
