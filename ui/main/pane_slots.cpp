/*
 * Builds the nested splitters, quarters and slots of the main window and holds the pane object
 * that fills each slot. The constructor makes columns, then quarters, then slots, and gives each
 * slot a placeholder through SetPane, the same way a real view comes in later. The window's
 * notifications go through ForEach, which reaches whichever pane holds the slot at that moment.
 */
#include "ui/main/pane_slots.h"

#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

#include "data/texts/language_manager.h"
#include "ui/main/main_window_texts.h"

namespace zelvane {

namespace {

// The order in which panes are told of events. It follows the enum, not the quarters where the
// slots sit.
constexpr std::array<TPaneKind, 4> kOrder{TPaneKind::Todo, TPaneKind::Schedule, TPaneKind::Contacts,
                                          TPaneKind::Notes};

// The placeholder of a slot whose view has not come yet.
class TPanePlaceholder final : public TMainPane {
 public:
  TPanePlaceholder(TPaneKind kind, TPaneSlots::TCounter counter) : m_kind(kind), m_counter(std::move(counter)) {
    m_label.setObjectName(TPaneSlots::SlotName(kind) + QStringLiteral("Placeholder"));
    // Plain text, so that the label does not interpret markup in a translated text.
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
  // Without a counter the label shows 0.
  void Show() { m_label.setText(PanePlaceholderText(m_kind, m_counter ? m_counter(m_kind) : 0)); }

  TPaneKind m_kind;
  TPaneSlots::TCounter m_counter;
  QLabel m_label;
  // Declared last and so destroyed first, while the label that Show writes to still exists.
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
  // Reached only for a value outside the enum; it also satisfies compilers that expect a return
  // here.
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
  // arg puts the count in the place marker of the translated text.
  return MainWindowTexts().Text(QString::fromLatin1(key)).arg(count);
}

TPaneSlots::TPaneSlots(QWidget& parent, TCounter counter) : m_root(new QSplitter(Qt::Horizontal, &parent)) {
  // Stored before the slots are made, because each placeholder gets a copy of it.
  m_counter = std::move(counter);
  m_root->setObjectName(QStringLiteral("pnlPanes"));
  // The user cannot drag a column down to nothing; hiding is left to the pane layout.
  m_root->setChildrenCollapsible(false);
  // Two columns of two quarters each: top-left (1) over bottom-left (3),
  // top-right (2) over bottom-right (4). The slots start in the default
  // quarters; the pane layout (pane_layout.h) moves them as the settings say.
  static const char* const kQuarterNames[] = {"pnlTopLeft", "pnlTopRight", "pnlBottomLeft", "pnlBottomRight"};
  for (int column = 0; column < 2; ++column) {
    auto* splitter = new QSplitter(Qt::Vertical, m_root);
    splitter->setObjectName(column == 0 ? QStringLiteral("pnlLeft") : QStringLiteral("pnlRight"));
    splitter->setChildrenCollapsible(false);
    m_columns[static_cast<std::size_t>(column)] = splitter;
  }
  for (int tag = 1; tag <= 4; ++tag) {
    // Odd tags go left and even tags right: 1 and 3 in column 0, 2 and 4 in column 1. A splitter
    // takes its children in the order they are made, so 1 lies above 3 and 2 above 4, which the
    // pane layout relies on for widget(0) and widget(1).
    QSplitter* column = m_columns[tag % 2 == 1 ? 0 : 1];
    auto* quarter = new QWidget(column);
    quarter->setObjectName(QString::fromLatin1(kQuarterNames[tag - 1]));
    auto* layout = new QVBoxLayout(quarter);
    layout->setContentsMargins(0, 0, 0, 0);
    m_quarters[static_cast<std::size_t>(tag - 1)] = quarter;
  }
  auto makeSlot = [&](TPaneKind kind, int quarterTag) {
    QWidget* quarter = m_quarters[static_cast<std::size_t>(quarterTag - 1)];
    auto* slot = new QWidget(quarter);
    slot->setObjectName(SlotName(kind));
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    quarter->layout()->addWidget(slot);
    // Must be set before SetPane, which finds the panel through Slot.
    m_slots[Index(kind)] = slot;
    SetPane(kind, std::make_unique<TPanePlaceholder>(kind, m_counter));
  };
  makeSlot(TPaneKind::Todo, 1);
  makeSlot(TPaneKind::Schedule, 2);
  // Notes start in quarter 3 and contacts in quarter 4, the reverse of their enum values.
  makeSlot(TPaneKind::Notes, 3);
  makeSlot(TPaneKind::Contacts, 4);
}

// Frees the panes; the splitters and panels belong to the parent widget. It has to run while the
// parent lives, since the parent would otherwise delete a placeholder's label, which is a member
// and not a separate heap object.
TPaneSlots::~TPaneSlots() = default;

QWidget& TPaneSlots::Root() { return *m_root; }

QSplitter& TPaneSlots::Columns() { return *m_root; }

QSplitter& TPaneSlots::Column(bool left) { return *m_columns[left ? 0 : 1]; }

// Tags run from 1 to 4 and are not checked.
QWidget& TPaneSlots::Quarter(int tag) { return *m_quarters[static_cast<std::size_t>(tag - 1)]; }

QWidget& TPaneSlots::Slot(TPaneKind kind) { return *m_slots[Index(kind)]; }

// The reference holds until the next SetPane for this kind.
TMainPane& TPaneSlots::Pane(TPaneKind kind) { return *m_panes[Index(kind)]; }

// The pane must not be null, as its widget is used at once. The old widget leaves the layout
// before the assignment destroys its pane. The new pane gets no notification here.
void TPaneSlots::SetPane(TPaneKind kind, std::unique_ptr<TMainPane> pane) {
  QWidget& slot = Slot(kind);
  std::unique_ptr<TMainPane>& place = m_panes[Index(kind)];
  if (place) slot.layout()->removeWidget(&place->Widget());
  place = std::move(pane);
  slot.layout()->addWidget(&place->Widget());
}

// Defined here and not in the header, so it can be used in this source file alone.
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
