/*
 * Turns clicks in the filter pane into changes of m_state and keeps the row widgets in step with
 * it. An edit travels from a row through RuleChanged into m_state.SetRow; the other way, ShowRows
 * refills the widgets from m_state.Rows(). Apply calls Hooks.ApplyFilters unless m_loading is set,
 * so steps that change several things at once stand between BeginLoading and EndLoading and filter
 * when the last of them is done. Saving and deleting a named filter change m_state first and then
 * report through the hooks.
 */
#include "ui/main/filters/filter_frame.h"

#include <QAction>
#include <algorithm>
#include <QComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "data/filters/filter_texts.h"
#include "data/filters/filters_file.h"
#include "data/texts/localized_texts.h"
#include "ui/controls/modal_result.h"
#include "ui/dialogs/message_win.h"
#include "ui/main/filters/filter_rule_row.h"

namespace zelvane {

// Blocks until the box is closed. Cancel gives nullopt, while OK on an empty line gives an empty
// string, so callers test the optional and not the text.
std::optional<QString> AskFilterName(const QString& caption, const QString& prompt, const QString& proposed) {
  QInputDialog box;
  box.setObjectName(QStringLiteral("FilterNameBox"));
  box.setWindowTitle(caption);
  box.setLabelText(prompt);
  box.setTextValue(proposed);
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  return box.textValue();
}

TfrmFilterFrame::TfrmFilterFrame(QWidget* parent)
    : QWidget(parent),
      ToolBar(new QToolBar(this)),
      AClosePane(new QAction(this)),
      ASave(new QAction(this)),
      AAdd(new QAction(this)),
      ADeleteFilter(new QAction(this)),
      SpTBXRadioButton1(new QRadioButton(this)),
      SpTBXRadioButton2(new QRadioButton(this)),
      m_label(new QLabel(this)) {
  setObjectName(QStringLiteral("frmFilterFrame1"));
  ToolBar->setObjectName(QStringLiteral("Filter"));
  ToolBar->setIconSize(QSize(16, 16));
  AClosePane->setObjectName(QStringLiteral("AClosePane"));
  ASave->setObjectName(QStringLiteral("ASave"));
  AAdd->setObjectName(QStringLiteral("AAdd"));
  ADeleteFilter->setObjectName(QStringLiteral("ADeleteFilter"));
  m_label->setObjectName(QStringLiteral("Label1"));
  SpTBXRadioButton1->setObjectName(QStringLiteral("SpTBXRadioButton1"));
  SpTBXRadioButton2->setObjectName(QStringLiteral("SpTBXRadioButton2"));
  ToolBar->addAction(AClosePane);
  ToolBar->addWidget(m_label);
  ToolBar->addSeparator();
  ToolBar->addAction(ASave);
  ToolBar->addAction(AAdd);
  ToolBar->addAction(ADeleteFilter);
  ToolBar->addSeparator();
  // The two buttons share a parent, so Qt keeps them exclusive: checking one clears the other.
  SpTBXRadioButton1->setChecked(true);

  auto* matchRow = new QHBoxLayout;
  matchRow->setContentsMargins(4, 0, 4, 0);
  matchRow->addWidget(SpTBXRadioButton1);
  matchRow->addWidget(SpTBXRadioButton2);
  matchRow->addStretch(1);
  m_rowsLayout = new QVBoxLayout;
  m_rowsLayout->setContentsMargins(4, 0, 0, 2);
  m_rowsLayout->setSpacing(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  layout->addWidget(ToolBar);
  layout->addLayout(matchRow);
  layout->addLayout(m_rowsLayout);

  connect(AClosePane, &QAction::triggered, this, [this] {
    if (Hooks.ClosePane) Hooks.ClosePane();
  });
  connect(ASave, &QAction::triggered, this, &TfrmFilterFrame::Save);
  connect(AAdd, &QAction::triggered, this, &TfrmFilterFrame::AddRow);
  connect(ADeleteFilter, &QAction::triggered, this, &TfrmFilterFrame::DeleteFilter);
  // setChecked does not emit clicked, so ShowMatchAndSchedule can set the buttons without running
  // SetMatchType and filtering again.
  connect(SpTBXRadioButton1, &QRadioButton::clicked, this, [this] { SetMatchType(kMatchAll); });
  connect(SpTBXRadioButton2, &QRadioButton::clicked, this, [this] { SetMatchType(kMatchAny); });
  UpdateStrings();
  ShowRows();
}

TfrmFilterFrame::~TfrmFilterFrame() = default;

// The pane keeps a plain pointer to the action and sets its check mark from the state, at once
// here and again at the end of each ShowRows.
void TfrmFilterFrame::SetApplyToScheduleAction(QAction* action) {
  m_applyToSchedule = action;
  ToolBar->addAction(action);
  ShowMatchAndSchedule();
}

void TfrmFilterFrame::UpdateStrings() {
  const TLocalizedTexts& texts = FilterFrameTexts();
  // The object names set in the constructor double as text keys, for example "ASave.Caption" and
  // "ASave.Hint", so a name changed there must change in the text table too.
  for (QAction* action : {AClosePane, ASave, AAdd, ADeleteFilter}) {
    action->setText(texts.Text(action->objectName() + QStringLiteral(".Caption")));
    action->setToolTip(texts.Text(action->objectName() + QStringLiteral(".Hint")));
  }
  m_label->setText(texts.Text(QStringLiteral("Label1.Caption")));
  SpTBXRadioButton1->setText(texts.Text(QStringLiteral("SpTBXRadioButton1.Caption")));
  SpTBXRadioButton2->setText(texts.Text(QStringLiteral("SpTBXRadioButton2.Caption")));
  for (TfrmFiltersubframe* row : m_rows) row->UpdateStrings();
}

void TfrmFilterFrame::Apply() {
  if (!m_loading && Hooks.ApplyFilters) Hooks.ApplyFilters();
}

// Loading is copied from the pane, so a row made while a filter loads starts out like its
// neighbours. Object names count from 1: index 0 is frmFiltersubframe1, index 2 is
// frmFiltersubframe3.
TfrmFiltersubframe* TfrmFilterFrame::MakeRow(int index) {
  auto* row = new TfrmFiltersubframe(this);
  row->setObjectName(index == 0 ? QStringLiteral("frmFiltersubframe1")
                                : QStringLiteral("frmFiltersubframe%1").arg(index + 1));
  row->Loading = m_loading;
  // A row's place in m_rows is the index of its rule in the state. It is looked up on each signal,
  // and a row already taken out of m_rows is not found, so its signal is ignored.
  connect(row, &TfrmFiltersubframe::RuleChanged, this, [this, row](bool refilter) {
    const auto at = std::find(m_rows.begin(), m_rows.end(), row);
    if (at == m_rows.end()) return;
    m_state.SetRow(static_cast<int>(at - m_rows.begin()), row->Rule());
    if (refilter) Apply();
  });
  connect(row, &TfrmFiltersubframe::RemoveClicked, this, [this, row] {
    const auto at = std::find(m_rows.begin(), m_rows.end(), row);
    if (at != m_rows.end()) RemoveRow(static_cast<int>(at - m_rows.begin()));
  });
  return row;
}

// Widgets are matched to rules by position, not by identity. With widgets A, B, C and the first of
// three rules removed, C is dropped while A and B are refilled with the two rules left. The former
// m_loading is put back at the end, so a call between BeginLoading and EndLoading does not end the
// loading early.
void TfrmFilterFrame::ShowRows() {
  const bool wasLoading = m_loading;
  m_loading = true;
  TFilterValueLists lists;
  try {
    lists = m_state.ValueLists();
  } catch (const std::exception&) {
    // Without the data file's names the rows list no categories or assignees.
  }
  const std::vector<TFilterRule>& rules = m_state.Rows();
  // Rows that stay are reused, so the focus is kept where it can be.
  while (m_rows.size() > rules.size()) {
    // The row may be the one whose remove button is being clicked.
    TfrmFiltersubframe* gone = m_rows.back();
    m_rows.pop_back();
    m_rowsLayout->removeWidget(gone);
    gone->hide();
    // deleteLater waits for the event loop, so the hidden row lives on for a while; cutting its
    // connections keeps it from reaching the pane meanwhile.
    gone->disconnect(this);
    gone->deleteLater();
  }
  while (m_rows.size() < rules.size()) {
    TfrmFiltersubframe* row = MakeRow(static_cast<int>(m_rows.size()));
    m_rowsLayout->addWidget(row);
    m_rows.push_back(row);
  }
  for (std::size_t i = 0; i < rules.size(); ++i) {
    m_rows[i]->Loading = true;
    m_rows[i]->SetRule(rules[i], lists);
    m_rows[i]->Loading = wasLoading;
  }
  m_loading = wasLoading;
  ShowMatchAndSchedule();
}

void TfrmFilterFrame::ShowMatchAndSchedule() {
  (m_state.MatchType() == kMatchAny ? SpTBXRadioButton2 : SpTBXRadioButton1)->setChecked(true);
  if (m_applyToSchedule != nullptr) m_applyToSchedule->setChecked(m_state.ApplyToSchedule());
}

// m_loading is a flag, not a counter: the first EndLoading ends the loading, however many
// BeginLoading calls came before it.
void TfrmFilterFrame::BeginLoading() {
  m_loading = true;
  for (TfrmFiltersubframe* row : m_rows) row->Loading = true;
}

void TfrmFilterFrame::EndLoading() {
  m_loading = false;
  for (TfrmFiltersubframe* row : m_rows) row->Loading = false;
  Apply();
}

// When the filter is already loaded, the rows stay as they are and nothing is filtered. Otherwise
// Apply is held back while the rows are refilled and runs once, from EndLoading.
void TfrmFilterFrame::SelectFilter(int index) {
  if (index == m_state.CurrentFilter()) return;
  BeginLoading();
  m_state.SelectFilter(index);
  ShowRows();
  EndLoading();
}

void TfrmFilterFrame::MoveFilter(int fromIndex, int toIndex) {
  m_state.MoveFilter(fromIndex, toIndex);
}

// Does not filter by itself; that waits until the new row reports a change. back() relies on the
// state having at least one row after AddRow.
void TfrmFilterFrame::AddRow() {
  m_state.AddRow();
  ShowRows();
  m_rows.back()->FieldCombo->setFocus();
}

void TfrmFilterFrame::RemoveRow(int index) {
  m_state.RemoveRow(index);
  ShowRows();
  Apply();
}

// Leaves the filtering to the caller: DeleteFilter puts this call between BeginLoading and
// EndLoading.
void TfrmFilterFrame::ClearRows() {
  m_state.ClearRows();
  ShowRows();
}

void TfrmFilterFrame::SetMatchType(int matchType) {
  m_state.SetMatchType(matchType);
  Apply();
}

void TfrmFilterFrame::Save() {
  const TLocalizedTexts& texts = FilterFrameTexts();
  const int current = m_state.CurrentFilter();
  // With "All" (-1) loaded the box starts empty; otherwise it offers the loaded filter's name.
  const QString proposed =
      current >= 0 && current < m_state.Filters().Count() ? m_state.Filters()[current].Name : QString();
  const std::optional<QString> name = AskFilterName(texts.Text(1), texts.Text(2), proposed);
  if (!name) return;
  bool added = false;
  const int index = m_state.SaveRowsAs(*name, [&](const QString& existing) {
    QString question = texts.Text(4);
    question.replace(QStringLiteral("%s"), existing);
    return MessageDlg(question, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) == mrYes;
  }, &added);
  // On a negative index neither hook runs, so the tabs and the written list stay as they are.
  if (index < 0) return;
  if (Hooks.FilterSaved) Hooks.FilterSaved(index, added);
  if (Hooks.SaveList) Hooks.SaveList();
}

void TfrmFilterFrame::DeleteFilter() {
  const int current = m_state.CurrentFilter();
  // With no named filter loaded, the command just empties the rows, without a question.
  if (current < 0 || current >= m_state.Filters().Count()) {
    BeginLoading();
    ClearRows();
    EndLoading();
    return;
  }
  QString question = FilterFrameTexts().Text(0);
  question.replace(QStringLiteral("%s"), m_state.Filters()[current].Name);
  if (MessageDlg(question, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes) return;
  BeginLoading();
  m_state.RemoveFilter(current);
  ShowRows();
  if (Hooks.SaveList) Hooks.SaveList();
  // The hook gets the index the filter had before its removal, which still fits the tab bar
  // because the tab goes only now. The panel's handler may load another filter and so reach
  // EndLoading before the call below.
  if (Hooks.FilterDeleted) Hooks.FilterDeleted(current);
  EndLoading();
}

}  // namespace zelvane
