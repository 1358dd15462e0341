// The CSV import's file, its run in one transaction, the parents of the
// imported tasks, and the whole command.
#include "exchange/csv/csv_import.h"

#include <QRegularExpression>
#include <QSet>

#include "data/dm/data_module.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_names.h"
#include "data/items/item_row.h"
#include "data/items/item_save_batch.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "exchange/csv/csv_field_links_model.h"
#include "exchange/csv/csv_fields.h"
#include "exchange/csv/csv_import_fields.h"
#include "exchange/csv/csv_import_p.h"
#include "exchange/exchange_host.h"
#include "exchange/files/exchange_file.h"
#include "exchange/files/text_encoding.h"
#include "data/texts/localized_texts.h"
#include "platform/data_access/field.h"
#include "platform/format.h"

namespace zelvane {
namespace {

// While a run lasts, a name the user declined to add is not asked about
// again (names compare without regard to case, as their lookup does).
class TDeclinedNames final : public TNameQuestion {
 public:
  TDeclinedNames() : m_inner(NameQuestion()) {
    if (m_inner != nullptr) SetNameQuestion(this);
  }
  ~TDeclinedNames() override {
    if (m_inner != nullptr) SetNameQuestion(m_inner);
  }
  TDeclinedNames(const TDeclinedNames&) = delete;
  TDeclinedNames& operator=(const TDeclinedNames&) = delete;

  bool AskToAdd(const QString& question) override {
    const QString key = question.toCaseFolded();
    if (m_declined.contains(key)) return false;
    const bool yes = m_inner->AskToAdd(question);
    if (!yes) m_declined.insert(key);
    return yes;
  }

 private:
  TNameQuestion* m_inner;
  QSet<QString> m_declined;
};

// The progress window from the start of a run to its end, however it ends.
class TProgressWindow {
 public:
  TProgressWindow(TExchangeHost& host, qsizetype lines) : m_host(host) {
    const int max = lines > 1 ? static_cast<int>(std::min<qsizetype>(lines - 1, INT_MAX)) : 0;
    m_host.ShowProgress(ImportCsvTexts().Text(34), ImportCsvTexts().Text(35), max, true);
  }
  ~TProgressWindow() { m_host.CloseProgress(); }
  TProgressWindow(const TProgressWindow&) = delete;
  TProgressWindow& operator=(const TProgressWindow&) = delete;

 private:
  TExchangeHost& m_host;
};

void CheckLinks(TCsvImportMode mode, const std::vector<TCsvFieldLink>& links) {
  const auto count = static_cast<int>(CsvInternalFields(mode).size());
  for (const TCsvFieldLink& link : links) {
    if (link.internalField < 0 || link.internalField >= count || link.externalField < 0) {
      throw ECsvError(platform::Format("A field link names no field (%d, %d)",
                                       {link.internalField, link.externalField}));
    }
  }
}

// Every "Subtask Of" number names an imported record, and following them
// never comes back to a record already on the way.
void CheckParents(const std::vector<std::int32_t>& refs, const std::vector<qsizetype>& lines) {
  const auto count = static_cast<std::int64_t>(refs.size());
  for (std::size_t i = 0; i < refs.size(); ++i) {
    if (refs[i] < 0 || refs[i] > count) {
      throw RecordError(QString::fromStdString(platform::Format(
                            "\"Subtask Of\" %d names no imported record", {static_cast<int>(refs[i])})),
                        lines[i]);
    }
  }
  enum : std::uint8_t { kUnseen, kOnPath, kDone };
  std::vector<std::uint8_t> state(refs.size(), kUnseen);
  std::vector<std::size_t> path;
  for (std::size_t start = 0; start < refs.size(); ++start) {
    path.clear();
    std::int64_t at = static_cast<std::int64_t>(start);
    while (at >= 0 && state[static_cast<std::size_t>(at)] == kUnseen) {
      state[static_cast<std::size_t>(at)] = kOnPath;
      path.push_back(static_cast<std::size_t>(at));
      at = refs[static_cast<std::size_t>(at)] - 1;
    }
    if (at >= 0 && state[static_cast<std::size_t>(at)] == kOnPath) {
      const std::size_t closing = path.back();
      throw RecordError(QString::fromStdString(platform::Format(
                            "\"Subtask Of\" %d closes a cycle of parents", {static_cast<int>(refs[closing])})),
                        lines[closing]);
    }
    for (std::size_t done : path) state[done] = kDone;
  }
}

void RollbackQuietly(vsx::TVSXDatabase& db) {
  try {
    if (db.InTransaction()) db.Rollback();
  } catch (...) {
    // The error that ended the run is the one to report.
  }
}

// The shared datasets read the file again, so that they show nothing of a
// run that was rolled back.
void RefreshQuietly() {
  try {
    DM->RefreshAllDatasets();
  } catch (...) {
    // As above: the run's own outcome is what the caller hears of.
  }
}

// Values the import changed to fit their columns: the first few by line and
// field, and how many in all.
QString ChangedValuesMessage(const QString& fileName, const std::vector<std::pair<qsizetype, QString>>& changed,
                             const QString& what) {
  constexpr std::size_t kListed = 5;
  QStringList places;
  for (std::size_t i = 0; i < changed.size() && i < kListed; ++i)
    places << QStringLiteral("line %1 (%2)").arg(changed[i].first).arg(changed[i].second);
  if (changed.size() > kListed) places << QStringLiteral("...");
  return QStringLiteral("\"%1\": %2 value(s) %3: %4")
      .arg(fileName)
      .arg(changed.size())
      .arg(what)
      .arg(places.join(QStringLiteral(", ")));
}

}  // namespace

ECsvError RecordError(const QString& message, qsizetype line) {
  return ECsvError(message.toStdString() + " (Line " + std::to_string(line) + ")");
}

ECsvError RecordError(const std::exception& error, qsizetype line) {
  return ECsvError(std::string(error.what()) + " (Line " + std::to_string(line) + ")");
}

void TCsvImport::LoadFile(const QString& fileName) {
  const std::optional<std::string> bytes = ReadWholeFile(fileName, kMaxCsvFileSize);
  if (!bytes) {
    throw ECsvError(platform::Format("The file \"%s\" is larger than %d MB and is not imported",
                                     {fileName.toStdString(), static_cast<int>(kMaxCsvFileSize / (1024 * 1024))}));
  }
  const QString text = DecodeTextFile(*bytes);
  // Text never holds NUL; binary files and UTF-16 without its mark do, and
  // would otherwise come in as records of garbage.
  if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0) {
    const int line = static_cast<int>(QStringView(text).left(nul).count(QLatin1Char('\n'))) + 1;
    throw ECsvError(platform::Format("The file \"%s\" is not a text file (line %d holds a NUL character) and is not imported",
                                     {fileName.toStdString(), line}));
  }
  SetText(text);
}

void TCsvImport::SetText(const QString& text) {
  m_lines = SplitCsvLines(text);
  m_header = 0;
  m_separator = QLatin1Char(',');
  if (m_lines.isEmpty()) return;
  // A spreadsheet may name its separator on a line of its own before the
  // header ("sep=;"); the file's line numbers stay as they are.
  static const QRegularExpression kSeparatorLine(QStringLiteral("^sep=(.)$"), QRegularExpression::CaseInsensitiveOption);
  if (const QRegularExpressionMatch named = kSeparatorLine.match(m_lines.front()); named.hasMatch()) {
    m_header = 1;
    m_separator = named.captured(1).front();
  } else {
    m_separator = CsvSeparatorOf(m_lines.front());
  }
}

QStringList TCsvImport::ExternalFieldNames() const {
  return m_header < m_lines.size() ? SplitCsvFields(m_lines[m_header], m_separator) : QStringList();
}

TCsvImportResult TCsvImport::Run(const std::vector<TCsvFieldLink>& links, TAppointmentList& appointments) {
  if (DM == nullptr || !DM->DB->Connected()) throw ECsvError("No data file is open to import into");
  CheckLinks(m_mode, links);
  TExchangeHost& host = ExchangeHost();
  const TCsvImportResult result = RunInTransaction(links, appointments);
  if (result.Cancelled) return result;
  if (m_mode == TCsvImportMode::Contacts) {
    host.ContactsImported();
  } else if (m_mode == TCsvImportMode::Todo) {
    host.TasksImported();
  } else {
    host.ScheduledItemsImported();
  }
  return result;
}

TCsvImportResult TCsvImport::RunInTransaction(const std::vector<TCsvFieldLink>& links,
                                              TAppointmentList& appointments) {
  TExchangeHost& host = ExchangeHost();
  TCsvImportResult result;
  TProgressWindow progress(host, m_lines.size() - m_header);
  TDeclinedNames declined;
  vsx::TVSXDatabase& db = *DM->DB;
  const bool contacts = m_mode == TCsvImportMode::Contacts;
  vsx::TVSXQuery& query = contacts ? *DM->Q_Contact : *DM->Q_Task;
  if (!query.Active()) query.Open();
  TItemSaveBatch batch;  // one refresh of the target query for the whole file
  std::vector<std::unique_ptr<TAppointment>> imported;
  std::vector<std::int32_t> parentRefs;
  std::vector<qsizetype> recordLines;
  TCsvRecordReader reader(m_lines, m_header + 1);
  auto step = [&host] { host.StepProgress(); };
  // An item's description longer than its column is cut when it is saved.
  const int descriptionSize = contacts ? 0 : query.FieldByName("Description")->Size();
  const int descriptionField = contacts ? -1 : CsvInternalFieldIndex(m_mode, TCsvItemTarget::Description);
  const QString descriptionCaption =
      descriptionField < 0 ? QString() : CsvInternalFieldCaption(CsvInternalFields(m_mode)[static_cast<std::size_t>(descriptionField)]);

  db.StartTransaction();
  try {
    if (contacts) {
      // The main window's current contact and card list stay as they are
      // while the rows move.
      TDataSetEventAside scroll(query.AfterScroll);
      TDataSetEventAside refresh(query.AfterRefresh);
      query.DisableControls();
      try {
        while (!host.ProgressCancelled() && !reader.AtEnd()) {
          const QString record = reader.Next(step);
          if (record.isEmpty()) {
            ++result.BlankLines;
            continue;
          }
          QStringList cut;
          QStringList narrowed;
          ImportContactRecord(SplitCsvFields(record, m_separator), links, query, reader.RecordLine(), cut, narrowed);
          for (const QString& caption : cut) result.CutValues.emplace_back(reader.RecordLine(), caption);
          for (const QString& caption : narrowed) result.NarrowedValues.emplace_back(reader.RecordLine(), caption);
          if (reader.RecordLeftOpen()) result.UnclosedQuoteLine = reader.RecordLine();
          ++result.Records;
        }
      } catch (...) {
        query.EnableControls();
        throw;
      }
      query.EnableControls();
    } else {
      while (!host.ProgressCancelled() && !reader.AtEnd()) {
        const QString record = reader.Next(step);
        if (record.isEmpty()) {
          ++result.BlankLines;
          continue;
        }
        std::int32_t parentRef = 0;
        std::unique_ptr<TAppointment> item;
        QStringList cut;
        AtLine(reader.RecordLine(), [&] {
          item = MakeImportedItem(m_mode, SplitCsvFields(record, m_separator), links, appointments, parentRef, cut);
        });
        TAppointment& saved = *item;
        if (descriptionSize > 0 && saved.Description.size() > descriptionSize)
          result.CutValues.emplace_back(reader.RecordLine(), descriptionCaption);
        for (const QString& caption : cut) result.CutValues.emplace_back(reader.RecordLine(), caption);
        imported.push_back(std::move(item));
        parentRefs.push_back(parentRef);
        recordLines.push_back(reader.RecordLine());
        saved.SaveToDataset(query);
        if (reader.RecordLeftOpen()) result.UnclosedQuoteLine = reader.RecordLine();
        ++result.Records;
      }
      result.Cancelled = host.ProgressCancelled();
      if (!result.Cancelled) {
        CheckParents(parentRefs, recordLines);
        for (std::size_t i = 0; i < imported.size(); ++i) {
          if (parentRefs[i] == 0) continue;
          imported[i]->SetID_Parent(imported[static_cast<std::size_t>(parentRefs[i] - 1)]->ID());
          imported[i]->SaveToDataset(query);
        }
      }
    }
    result.Cancelled = host.ProgressCancelled();
    if (result.Cancelled) {
      db.Rollback();
    } else {
      db.Commit(true);
    }
  } catch (...) {
    RollbackQuietly(db);
    imported.clear();
    RefreshQuietly();
    throw;
  }
  if (result.Cancelled) {
    imported.clear();
    RefreshQuietly();
    result.Records = 0;
    result.CutValues.clear();
    result.NarrowedValues.clear();
    return result;
  }
  for (std::unique_ptr<TAppointment>& item : imported) appointments.Add(item.release());
  return result;
}

bool ImportCSVFile(TCsvImportMode mode, const QString& fileName, TAppointmentList& appointments) {
  TExchangeHost& host = ExchangeHost();
  host.ShowInformation(ImportCsvTexts().Text(0));
  host.ShowBackupDialog(false, true);
  TCsvImport import(mode);
  import.LoadFile(fileName);
  if (import.Lines().isEmpty()) return false;
  TCsvFieldLinksModel links(mode, import.ExternalFieldNames());
  if (!host.EditCsvFieldLinks(links)) return false;
  TCsvImportResult result;
  try {
    result = import.Run(links.Links().Links(), appointments);
  } catch (const ECsvError& error) {
    // The line alone does not say which file the user chose.
    throw ECsvError("\"" + fileName.toStdString() + "\": " + error.what());
  }
  // The import reads such a file as it must, but the user should know that
  // the records after that line became part of one record.
  if (!result.Cancelled && result.UnclosedQuoteLine > 0) {
    host.ShowInformation(QString::fromStdString(platform::Format(
        "\"%s\": the double quote opened in the record on line %d never closes, so the lines from there to "
        "the end of the file (line %d) were read as that one record",
        {fileName.toStdString(), static_cast<int>(result.UnclosedQuoteLine), static_cast<int>(import.Lines().size())})));
  }
  if (!result.Cancelled && !result.CutValues.empty()) {
    host.ShowInformation(
        ChangedValuesMessage(fileName, result.CutValues, QStringLiteral("longer than their fields hold were cut to fit")));
  }
  if (!result.Cancelled && !result.NarrowedValues.empty()) {
    host.ShowInformation(ChangedValuesMessage(
        fileName, result.NarrowedValues,
        QStringLiteral("held characters their fields cannot keep (Western European text only) and were saved with "
                       "\"?\" in their place")));
  }
  return true;
}

}  // namespace zelvane
