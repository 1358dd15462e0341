/*
 * Gives actions their icons by looking up each action's object name in a fixed table.
 * ApplyCommandIcons drives the work: CommandIcon finds the row and picks a themed or a drawn
 * picture, then ShowsTextBesideIcon decides whether the caption keeps its place next to it. The
 * tables are constant and nothing is remembered between calls, but object names must be set
 * beforehand.
 */
#include "ui/main/command_icons.h"

#include <QAction>
#include <algorithm>
#include <iterator>

#include "ui/controls/drawn_icon.h"

namespace zelvane {

namespace {

struct TCommandPicture {
  const char* Command;
  const char* ThemeName;  // freedesktop standard name; null: ours only
  TDrawnPicture Picture;
};

using P = TDrawnPicture;

// The toolbars' commands and a few menu companions of the same meaning.
constexpr TCommandPicture kPictures[] = {
    {"ANewDB", "document-new", P::NewFile},
    {"AOpenDB", "document-open", P::OpenFile},
    {"APrint", "document-print", P::Print},
    {"APrintPreview", "document-print-preview", P::PrintPreview},
    {"AFindGlobal", "edit-find", P::Find},
    {"ARefresh", "view-refresh", P::Refresh},
    {"AOptions", "preferences-system", P::Options},
    {"AHelp", "help-contents", P::Help},
    {"ACustomize", nullptr, P::Customize},
    {"ANewTask", nullptr, P::NewTask},
    {"ANewSubtask", nullptr, P::NewSubtask},
    {"AEditTask", "document-properties", P::Edit},
    {"ADeleteTask", "edit-delete", P::Delete},
    {"ATaskUp", "go-up", P::Up},
    {"ATaskDown", "go-down", P::Down},
    {"AHideCompleted", nullptr, P::HideCompleted},
    {"AExpandAll", nullptr, P::ExpandAll},
    {"ACollapseAll", nullptr, P::CollapseAll},
    {"ANewApp", "appointment-new", P::NewAppointment},
    {"AEditApp", "document-properties", P::Edit},
    {"ADeleteApp", "edit-delete", P::Delete},
    {"AGoToToday", nullptr, P::Today},
    {"APrevPeriod", "go-previous", P::Previous},
    {"ANextPeriod", "go-next", P::Next},
    {"AOneDay", nullptr, P::OneDay},
    {"ACustomDays", nullptr, P::CustomDays},
    {"AWeek", nullptr, P::Week},
    {"AMonth", nullptr, P::Month},
    {"ANewNote", nullptr, P::NewNote},
    {"ASaveNote", "document-save", P::Save},
    {"ADeleteNote", "edit-delete", P::Delete},
    {"ANotesInsertDateTime", nullptr, P::DateTime},
    {"ANewContact", "contact-new", P::NewContact},
    {"AEditContact", "document-properties", P::Edit},
    {"ADeleteContact", "edit-delete", P::Delete},
    {"ASendMailToContact", "mail-message-new", P::SendMail},
};

constexpr const char* kTextBesideIcon[] = {"ANewTask", "ANewApp", "ANewNote", "ANewContact", "AFindGlobal"};

// Exact, case-sensitive search from the top, so the first matching row wins. The result points
// into the constant table and stays valid; an unknown or empty name gives null.
const TCommandPicture* Find(const QString& command) {
  const auto found = std::find_if(std::begin(kPictures), std::end(kPictures),
                                  [&](const TCommandPicture& entry) { return command == QLatin1String(entry.Command); });
  return found != std::end(kPictures) ? found : nullptr;
}

}  // namespace

// An unknown command gets a null icon, which ApplyCommandIcons tests for. "ANewDB" passes
// "document-new" and its own picture to ThemedIcon, while "AWeek" has no theme name and goes
// straight to DrawnIcon.
QIcon CommandIcon(const QString& command) {
  const TCommandPicture* entry = Find(command);
  if (entry == nullptr) return {};
  return entry->ThemeName != nullptr ? ThemedIcon(QString::fromLatin1(entry->ThemeName), entry->Picture)
                                     : DrawnIcon(entry->Picture);
}

bool ShowsTextBesideIcon(const QString& command) {
  return std::any_of(std::begin(kTextBesideIcon), std::end(kTextBesideIcon),
                     [&](const char* name) { return command == QLatin1String(name); });
}

// Entries must not be null, since each is dereferenced at once.
void ApplyCommandIcons(const std::vector<QAction*>& commands) {
  for (QAction* action : commands) {
    const QString name = action->objectName();
    // An icon the action already has is kept, so calling this again replaces nothing.
    if (action->icon().isNull()) action->setIcon(CommandIcon(name));
    // Qt tool bars that put text beside icons leave out the text of low-priority actions:
    // "ADeleteTask" shows its icon alone, "ANewTask" keeps its caption. The icon is tested again
    // because the lookup may have found none, and such an action must keep its text.
    if (!action->icon().isNull() && !ShowsTextBesideIcon(name)) action->setPriority(QAction::LowPriority);
  }
}

}  // namespace zelvane
