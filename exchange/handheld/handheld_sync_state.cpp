/*
 * Keeps two digests and a time per record identifier in a hash, and moves them to and from a text
 * file. TaskDigest reduces a record or a task to one comparable value; both forms end in the same
 * hash, so equal shared values give equal digests.
 */
#include "exchange/handheld/handheld_sync_state.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <cmath>

#include "data/items/appointment.h"

namespace zelvane {

QByteArray TaskDigest(const TCETaskRecord& record) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(record.Subject.toUtf8());
  // The separator keeps neighbouring fields apart: without it, subject "Call 4" with day 5000
  // would hash like subject "Call " with day 45000.
  hash.addData(QByteArrayView("\x1F", 1));
  // Only the whole day counts: 45000.25 and 45000.75 give the same digest.
  hash.addData(QByteArray::number(static_cast<qint64>(std::trunc(record.DueDate))));
  hash.addData(QByteArrayView("\x1F", 1));
  hash.addData(record.NotesText.toUtf8());
  hash.addData(QByteArrayView("\x1F", 1));
  // Flags are reduced to 0 or 1, so different non-zero values do not look like a change.
  hash.addData(QByteArray::number(record.ReminderSet != 0 ? 1 : 0) + ',' + QByteArray::number(record.ReminderMinutes) +
               ',' + QByteArray::number(record.Complete != 0 ? 1 : 0));
  return hash.result();
}

QByteArray TaskDigest(TAppointment& task) {
  TCETaskRecord record;
  task.AssignToCETask(record);
  return TaskDigest(record);
}

bool THandheldSyncState::Load(const QString& fileName) {
  m_pairs.clear();
  QFile file(fileName);
  // A missing file is a success with no pairs; false means it exists but cannot be opened.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return !file.exists();
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // Skips lines without "=" (-1) and lines with nothing before it (0).
    if (equals <= 0) continue;
    const QStringList fields = line.mid(equals + 1).split(QLatin1Char(';'));
    if (fields.size() != 3) continue;
    bool oidOk = false;
    bool timeOk = false;
    const std::uint32_t oid = line.left(equals).toUInt(&oidOk);
    TPairSyncState state{QByteArray::fromHex(fields[0].toLatin1()), QByteArray::fromHex(fields[1].toLatin1()),
                         fields[2].toDouble(&timeOk)};
    if (!oidOk || !timeOk || state.DeviceDigest.isEmpty() || state.OrganiserDigest.isEmpty()) continue;
    m_pairs.insert(oid, state);
  }
  return true;
}

bool THandheldSyncState::Save(const QString& fileName) const {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
  QTextStream out(&file);
  for (auto it = m_pairs.cbegin(); it != m_pairs.cend(); ++it) {
    out << it.key() << '=' << it->DeviceDigest.toHex() << ';' << it->OrganiserDigest.toHex() << ';'
        << QString::number(it->SyncedAt, 'f', 8) << '\n';
  }
  // The stream buffers its text, which must reach the file before commit replaces the old one.
  out.flush();
  return file.commit();
}

std::optional<TPairSyncState> THandheldSyncState::Find(std::uint32_t oid) const {
  const auto it = m_pairs.constFind(oid);
  if (it == m_pairs.cend()) return std::nullopt;
  return *it;
}

}  // namespace zelvane
