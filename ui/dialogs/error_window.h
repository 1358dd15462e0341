// ui/dialogs/error_window.h
// TfrmErrorWindow and ShowErrorReport: the error report dialog, shown when
// an error escaped a command (ui/main/error_reporting.h). It apologises,
// shows the error and the technical report (collapsed under "Details"),
// and lets the user add steps to reproduce, an e-mail address (or stay
// anonymous) and a screenshot. "Save Error Report" (enabled once the
// address is plausible or anonymous is ticked) asks the caller to keep the
// report as a file; nothing is ever sent anywhere. The link copies the
// technical report to the clipboard.
// The address and steps of the last kept report stay for the next one
// (LastReportEmail only when it was not anonymous).
// Threads: user-interface thread only.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class QWidget;

namespace zelvane {

class TClickLabel;

struct TErrorRecord {
  QString Message;      // empty: "<Unknown>"
  QString ReportText;   // the technical report
  // Filled by the dialog when the user keeps the report:
  bool Screenshot = false;
  QString Steps;
  QString Email;        // empty when anonymous
};

extern QString LastReportEmail;
extern QString LastReportSteps;

class TfrmErrorWindow : public QDialog {
  Q_OBJECT

 public:
  TfrmErrorWindow(const TErrorRecord& record, QWidget* parent);

  void ToggleDetails();
  bool DetailsShown() const;

  QLabel* Label2 = nullptr;       // the error's message
  TClickLabel* Label9 = nullptr;  // copy to clipboard
  QPushButton* Button3 = nullptr; // details
  QWidget* Panel1 = nullptr;
  QPlainTextEdit* Memo2 = nullptr;  // the report
  QPlainTextEdit* Memo1 = nullptr;  // steps
  QLineEdit* Edit1 = nullptr;       // address
  QCheckBox* CheckBox1 = nullptr;   // anonymous
  QCheckBox* CheckBox2 = nullptr;   // screenshot
  QPushButton* Button2 = nullptr;   // keep the report
  QPushButton* Button1 = nullptr;   // don't

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void UpdateSending();
  int FittingHeight();
  bool m_shownOnce = false;
};

// True when the user chose to keep the report; record then holds the
// steps, the address and the screenshot choice.
bool ShowErrorReport(TErrorRecord& record, QWidget* parent);

}  // namespace zelvane
