/*
 * Turns the sound setting into a name and plays it. ReminderSoundName checks the setting and falls
 * back to "notify"; PlayReminderSound hands the name to the replaceable player, or else to one
 * QSoundEffect kept for the program's life. The name "notify" is played from a chime computed in
 * memory and written to a temporary file on first use. The player, the effect and the file are
 * static and have no locking.
 */
#include "ui/dialogs/reminder_sound.h"

#include <QByteArray>
#include <QFileInfo>
#include <QSoundEffect>
#include <QTemporaryFile>
#include <QUrl>
#include <QtEndian>
#include <cmath>
#include <memory>

namespace zelvane {

namespace {

TSoundPlayer& Player() {
  static TSoundPlayer player;
  return player;
}

// A short two-note chime as 16-bit mono PCM in a WAV container: the program's
// "notify" sound, made once, so no sound file needs to be installed.
QByteArray NotifyWave() {
  constexpr int kRate = 22050;
  const double notes[] = {880.0, 1318.5};
  QByteArray samples;
  for (double frequency : notes) {
    // 22050 * 18 / 100 gives 3969 samples, or 0.18 s, for each note.
    const int count = kRate * 18 / 100;
    for (int i = 0; i < count; ++i) {
      // The fade runs from 1 down to almost 0, so a note does not end in a click.
      const double fade = 1.0 - static_cast<double>(i) / count;
      const auto value = static_cast<qint16>(9000.0 * fade * std::sin(2 * M_PI * frequency * i / kRate));
      const qint16 little = qToLittleEndian(value);
      samples.append(reinterpret_cast<const char*>(&little), 2);
    }
  }
  QByteArray wave;
  auto u32 = [&wave](quint32 v) {
    const quint32 little = qToLittleEndian(v);
    wave.append(reinterpret_cast<const char*>(&little), 4);
  };
  auto u16 = [&wave](quint16 v) {
    const quint16 little = qToLittleEndian(v);
    wave.append(reinterpret_cast<const char*>(&little), 2);
  };
  wave.append("RIFF");
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
  // for the data header make 36.
  u32(36 + static_cast<quint32>(samples.size()));
  wave.append("WAVEfmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  wave.append("data");
  u32(static_cast<quint32>(samples.size()));
  wave.append(samples);
  return wave;
}

QUrl NotifyUrl() {
  // A private temporary file (mode 0600, removed at exit) holding the chime.
  static std::unique_ptr<QTemporaryFile> file = [] {
    auto made = std::make_unique<QTemporaryFile>(QStringLiteral("zelvane-notify-XXXXXX.wav"));
    if (made->open()) {
      made->write(NotifyWave());
      // The effect opens the file by name while this object still holds it, so the bytes must have
      // left the buffer.
      made->flush();
    }
    return made;
  }();
  return QUrl::fromLocalFile(file->fileName());
}

void PlayWithMultimedia(const QString& soundName) {
  static QSoundEffect* effect = nullptr;
  if (effect == nullptr) effect = new QSoundEffect();  // lives as long as the program
  const QUrl url = soundName == QLatin1String("notify") ? NotifyUrl() : QUrl::fromLocalFile(soundName);
  if (effect->source() != url) effect->setSource(url);
  effect->play();
}

}  // namespace

QString ReminderSoundName(const QString& soundFileSetting) {
  const QString name = soundFileSetting.trimmed();
  if (name.isEmpty() || name.size() > kMaxSoundNameLength || !QFileInfo(name).isFile()) {
    return QStringLiteral("notify");
  }
  return name;
}

void PlayReminderSound(const QString& soundName) {
  if (Player()) {
    Player()(soundName);
    return;
  }
  PlayWithMultimedia(soundName);
}

void SetReminderSoundPlayer(TSoundPlayer player) { Player() = std::move(player); }

}  // namespace zelvane
