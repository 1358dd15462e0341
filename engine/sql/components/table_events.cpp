// The Before, Progress and After handlers of the table's long operations
// (copy, import, restructure): the assigned event, else the engine's wait
// form, which a silent database component and a temporary table never show.
#include <memory>
#include <utility>

#include "engine/sql/components/database.h"
#include "engine/sql/components/engine_wait_form.h"
#include "engine/sql/components/table.h"

namespace vsx {
namespace {

const char* WaitMessage(int work) {
  static const char* const messages[] = {"Copy Table...", "Import Table...", "Restructure Table..."};
  return messages[work];
}

}  // namespace

bool TVSXTable::ShowsWaitForm() const {
  const TVSXDatabase* database = Database();
  return !m_temporary && (database == nullptr || !database->SilentMode());
}

void TVSXTable::DoBeforeWork(TStructureWork work) {
  const TVSXDataSetNotifyEvent& event = work == TStructureWork::Copy     ? BeforeCopy
                                        : work == TStructureWork::Import ? BeforeImport
                                                                         : BeforeRestructure;
  if (event) {
    event(this);
    return;
  }
  if (!ShowsWaitForm()) return;
  m_waitForm = StartEngineWait(WaitMessage(static_cast<int>(work)));
  if (m_waitForm) m_waitForm->SetProgress(0);
}

TVSXProgressEvent TVSXTable::WorkProgress(TStructureWork work) {
  const TVSXProgressEvent& event = work == TStructureWork::Copy     ? OnCopyProgress
                                   : work == TStructureWork::Import ? OnImportProgress
                                                                    : OnRestructureProgress;
  if (event) return event;
  return [this](platform::TObject*, int percentDone, bool& continueWork) {
    if (!ShowsWaitForm()) return;
    continueWork = WaitProgress(m_waitForm.get(), percentDone);
  };
}

void TVSXTable::DoAfterWork(TStructureWork work) {
  const TVSXDataSetNotifyEvent& event = work == TStructureWork::Copy     ? AfterCopy
                                        : work == TStructureWork::Import ? AfterImport
                                                                         : AfterRestructure;
  // The form goes whatever the handler does.
  std::unique_ptr<TVSXWaitForm> form = std::move(m_waitForm);
  if (event) {
    event(this);
  } else if (form) {
    form->FinishWait();
  }
}

void TVSXTable::DoAfterWorkQuietly(TStructureWork work) noexcept {
  try {
    DoAfterWork(work);
  } catch (...) {
    // Called while another failure passes on: that one is reported.
  }
}

}  // namespace vsx
