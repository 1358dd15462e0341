#include "ui/main/pane_slots.h"

#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

#include "data/texts/language_manager.h"
#include "ui/main/main_window_texts.h"

namespace zelvane {

namespace {

constexpr std::array<TPaneKind, 4> kOrder{TPaneKind::Todo, TPaneKind::Schedule, TPaneKind::Contacts,
                                          TPaneKind::Notes};

// The placeholder of a slot whose view has not come yet.
class TPanePlaceholder final : public TMainPane {
 public:
  TPanePlaceholder(TPaneKind kind, TPaneSlots::TCounter counter) : m_kind(kind), m_counter(std::move(counter)) {
    m_label.setObjectName(TPaneSlots::SlotName(kind) + QStringLiteral("Placeholder"));
    m_label.setTextFormat(Qt::PlainText);
    m_label.setAlignment(Qt::AlignCenter);
    m_label.setFrameShape(QFrame::StyledPanel);
    m_label.setMinimumSize(120, 60);
    m_languageLink = TLanguageManager::Instance().AddObserver([this] { Show(); });
    Show();
  }
  QWidget& Widget() override { return m_label; }
  void DataFileClosing() override { Show(); }
  void DataFileLoaded() override { Show(); }
  void ApplySettings() override { Show(); }

 private:
  void Show() { m_label.setText(PanePlaceholderText(m_kind, m_counter ? m_counter(m_kind) : 0)); }

  TPaneKind m_kind;
  TPaneSlots::TCounter m_counter;
  QLabel m_label;
  TLanguageObserverLink m_languageLink;
};

}  // namespace

QString TPaneSlots::SlotName(TPaneKind kind) {
  switch (kind) {
    case TPaneKind::Todo:
      return QStringLiteral("pnlTodo");
    case TPaneKind::Schedule:
      return QStringLiteral("pnlSchedule");
    case TPaneKind::Contacts:
      return QStringLiteral("pnlContacts");
    case TPaneKind::Notes:
      return QStringLiteral("pnlNotes");
  }
  return {};
}

QString PanePlaceholderText(TPaneKind kind, int count) {
  const char* key = "";
  switch (kind) {
    case TPaneKind::Todo:
      key = "strPaneTodo";
      break;
    case TPaneKind::Schedule:
      key = "strPaneSchedule";
      break;
    case TPaneKind::Contacts:
      key = "strPaneContacts";
      break;
    case TPaneKind::Notes:
      key = "strPaneNotes";
      break;
  }
  return MainWindowTexts().Text(QString::fromLatin1(key)).arg(count);
}

TPaneSlots::TPaneSlots(QWidget& parent, TCounter counter) : m_root(new QSplitter(Qt::Horizontal, &parent)) {
  m_counter = std::move(counter);
  m_root->setObjectName(QStringLiteral("pnlPanes"));
  m_root->setChildrenCollapsible(false);
  // The default quarters: to-do over notes on the left, the schedule over
  // the contacts on the right (the pane layout may arrange them otherwise).
  auto* left = new QSplitter(Qt::Vertical, m_root);
  left->setObjectName(QStringLiteral("pnlLeft"));
  auto* right = new QSplitter(Qt::Vertical, m_root);
  right->setObjectName(QStringLiteral("pnlRight"));
  for (QSplitter* column : {left, right}) column->setChildrenCollapsible(false);
  auto makeSlot = [&](TPaneKind kind, QSplitter* column) {
    auto* slot = new QWidget(column);
    slot->setObjectName(SlotName(kind));
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    m_slots[Index(kind)] = slot;
    SetPane(kind, std::make_unique<TPanePlaceholder>(kind, m_counter));
  };
  makeSlot(TPaneKind::Todo, left);
  makeSlot(TPaneKind::Notes, left);
  makeSlot(TPaneKind::Schedule, right);
  makeSlot(TPaneKind::Contacts, right);
}

TPaneSlots::~TPaneSlots() = default;

QWidget& TPaneSlots::Root() { return *m_root; }

QWidget& TPaneSlots::Slot(TPaneKind kind) { return *m_slots[Index(kind)]; }

TMainPane& TPaneSlots::Pane(TPaneKind kind) { return *m_panes[Index(kind)]; }

void TPaneSlots::SetPane(TPaneKind kind, std::unique_ptr<TMainPane> pane) {
  QWidget& slot = Slot(kind);
  std::unique_ptr<TMainPane>& place = m_panes[Index(kind)];
  if (place) slot.layout()->removeWidget(&place->Widget());
  place = std::move(pane);
  slot.layout()->addWidget(&place->Widget());
}

template <class Call>
void TPaneSlots::ForEach(Call call) {
  for (TPaneKind kind : kOrder) call(Pane(kind));
}

void TPaneSlots::DataFileClosing() {
  ForEach([](TMainPane& pane) { pane.DataFileClosing(); });
}
void TPaneSlots::DataFileLoaded() {
  ForEach([](TMainPane& pane) { pane.DataFileLoaded(); });
}
void TPaneSlots::ApplySettings() {
  ForEach([](TMainPane& pane) { pane.ApplySettings(); });
}
void TPaneSlots::SaveState() {
  ForEach([](TMainPane& pane) { pane.SaveState(); });
}

}  // namespace zelvane
