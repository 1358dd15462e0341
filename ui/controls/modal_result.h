// ui/controls/modal_result.h
// The class library's modal results, message-box buttons and message types,
// as the program's dialogs return and take them. The numbers are the class
// library's: callers compare results with them and plug-ins see them.
#pragma once

#include <QFlags>

namespace zelvane {

// What a modal dialog returns; a form closed by its close box or Escape
// returns mrCancel unless it says otherwise.
enum TModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
};

// One message-box button; a set of them is TMsgDlgButtons.
enum class TMsgDlgBtn : unsigned {
  mbYes = 1u << 0,
  mbNo = 1u << 1,
  mbOK = 1u << 2,
  mbCancel = 1u << 3,
  mbAbort = 1u << 4,
  mbRetry = 1u << 5,
  mbIgnore = 1u << 6,
  mbAll = 1u << 7,
  mbNoToAll = 1u << 8,
  mbYesToAll = 1u << 9,
  mbHelp = 1u << 10,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

// The icon of a message box.
enum class TMsgDlgType : int {
  mtWarning = 0,
  mtError = 1,
  mtInformation = 2,
  mtConfirmation = 3,
  mtCustom = 4,  // the application's own icon
};

}  // namespace zelvane
