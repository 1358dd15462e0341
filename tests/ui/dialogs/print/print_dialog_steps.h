// tests/ui/dialogs/print/print_dialog_steps.h
// PrintDialogTest: a print test fixture (print_file_fixture.h) with the steps
// a person takes in the print dialog: open it over the fixture's sources
// printing to a PDF file, choose a tab, a report type or a radio button by
// clicking, print with the Print button and read the PDF back, or read
// the message that answers it.
#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/dialogs/print/print_file_fixture.h"
#include "ui/dialogs/print/print_dialog.h"

namespace zelvane::test {

template <class TFixture>
class PrintDialogTest : public TFixture {
 protected:
  // The dialog as the Print command opens it, printing to `pdf`.
  std::unique_ptr<TfrmPrint> Open(const QString& pdf) {
    auto form = std::make_unique<TfrmPrint>(this->sources);
    form->Printer().setOutputFormat(QPrinter::PdfFormat);
    form->Printer().setOutputFileName(pdf);
    form->ShowPrinterName();
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return form;
  }
  template <class T>
  static T& Child(QWidget& form, const char* name) {
    T* child = form.findChild<T*>(QLatin1String(name));
    if (child == nullptr) throw std::runtime_error(std::string("no child ") + name);
    return *child;
  }
  static void Click(QWidget& form, const char* name) {
    QTest::mouseClick(&Child<QWidget>(form, name), Qt::LeftButton);
  }
  static void Choose(QWidget& form, const char* radio) {
    // On its circle: a radio button answers only over its circle and text.
    auto& button = Child<QRadioButton>(form, radio);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(6, button.height() / 2));
    ASSERT_TRUE(Child<QRadioButton>(form, radio).isChecked()) << radio;
  }
  static void ChooseTab(TfrmPrint& form, int tab) {
    QTabBar* bar = Child<QTabWidget>(form, "PageControl1").tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    ASSERT_EQ(Child<QTabWidget>(form, "PageControl1").currentIndex(), tab);
    // The page just shown lays itself out at the next events.
    QCoreApplication::processEvents();
  }
  static void ChooseReportType(TfrmPrint& form, int type) {
    auto& box = Child<QComboBox>(form, "SpTBXComboBox1");
    box.setFocus();
    while (box.currentIndex() < type) QTest::keyClick(&box, Qt::Key_Down);
    ASSERT_EQ(box.currentIndex(), type);
  }
  // Clicks Print where a message box answers it; returns the box's text.
  static QString PrintExpectingMessage(TfrmPrint& form) {
    QString shown;
    TModalScript script{[&](QDialog& box) {
      shown = Child<QLabel>(box, "MessageLabel").text();
      QTest::keyClick(&box, Qt::Key_Return);
    }};
    Click(form, "Button1");
    return shown;
  }
  // Prints with the Print button; the dialog closes when it printed.
  QString PrintAndRead(TfrmPrint& form, const QString& pdf) {
    Click(form, "Button1");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(QFile::exists(pdf));
    return TFixture::PdfText(pdf);
  }
};


}  // namespace zelvane::test
