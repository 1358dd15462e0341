// tests/data/dm/recording_prompts.h
// TRecordingPrompts: the data module's prompts as a test sees them: every
// box and overlay text recorded (boxes as "<Type> <text>"), boxes answered
// from a queue (then Default), passwords typed from a queue (an empty
// queue cancels). Registered for its lifetime.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

#include "data/dm/data_module_host.h"

namespace zelvane::dmtest {

class TRecordingPrompts final : public TDMPrompts {
 public:
  TRecordingPrompts() { SetDMPrompts(this); }
  ~TRecordingPrompts() override { SetDMPrompts(nullptr); }
  TRecordingPrompts(const TRecordingPrompts&) = delete;
  TRecordingPrompts& operator=(const TRecordingPrompts&) = delete;

  TDMAnswer MessageBox(const QString& text, TDMBoxType type, TDMBoxButtons) override {
    static const char* const kTypes[] = {"Error", "Warning", "Information"};
    Boxes << QLatin1String(kTypes[static_cast<int>(type)]) + QLatin1Char(' ') + text;
    if (Answers.empty()) return Default;
    const TDMAnswer answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  bool AskForPassword(QString& password) override {
    ++PasswordPrompts;
    if (Passwords.empty()) return false;
    password = Passwords.front();
    Passwords.pop_front();
    return true;
  }
  void ShowOverlayInfo(const QString& text) override {
    Overlays << text;
    ++OverlaysShown;
  }
  void HideOverlayInfo() override { ++OverlaysHidden; }

  QStringList Boxes;
  QStringList Overlays;
  int OverlaysShown = 0;
  int OverlaysHidden = 0;
  std::deque<TDMAnswer> Answers;
  TDMAnswer Default = TDMAnswer::Ok;
  std::deque<QString> Passwords;
  int PasswordPrompts = 0;
};

}  // namespace zelvane::dmtest
