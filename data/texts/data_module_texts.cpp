/*
 * Builds one table of English messages, unit names, status names and captions, and hands it out by
 * reference. Numbered keys are reached through TLocalizedTexts::IdsKey, so Text(2) looks up
 * "IDS_2" and gives "minute" while English is in use; keys such as "strErrExclusive" need the
 * QString overload. The table's constructor registers it with TLanguageManager, which from then on
 * replaces the current texts at each language switch, while the English ones stay as listed here.
 */
#include "data/texts/data_module_texts.h"

namespace zelvane {

// Callers share this one table, so a switch of language reaches them all, but Text returns a
// QString by value: a text fetched earlier keeps its old wording until it is fetched again. The
// keys tie the code to the translation files. Reload walks the built-in keys, so a translation's
// entry for a key not listed here is ignored, and Text gives an empty string for it.
TLocalizedTexts& siLang_DM() {
  // A function-local static is initialised once, on the first call, even when several threads
  // arrive together. Its constructor calls TLanguageManager::Instance(), and that call is what
  // completes the manager first and so has it destroyed last, as the table's Unregister at exit
  // needs. With a translation already loaded, registering applies it at once, so even the first
  // caller gets translated texts. MakeTable assigns the entries in order: of two entries with the
  // same key, the later text would silently win.
  static TLocalizedTexts texts(
      kDataModuleTextsName,
      {
          // durations
          {"IDS_2", "minute"},
          {"IDS_3", "hour"},
          {"IDS_4", "day"},
          {"IDS_5", "week"},
          {"IDS_6", "min"},
          {"IDS_51", "mhdw"},
          // status names, in status order
          {"strWideString", "Active"},
          {"IDS_41", "Inactive"},
          {"IDS_42", "Delegated"},
          {"IDS_44", "Deferred"},
          {"IDS_7", "Completed"},
          // dates and answers
          {"IDS_8", "Today"},
          {"IDS_9", "Yesterday"},
          {"IDS_12", "Tomorrow"},
          {"IDS_14", "Yes"},
          {"IDS_15", "No"},
          // message boxes: the "Don't ask me again" text and the buttons
          {"IDS_0", "Don't ask me again"},
          {"IDS_1", "&Yes"},
          {"IDS_13", "&No"},
          {"IDS_16", "&OK"},
          {"IDS_17", "&Cancel"},
          {"IDS_18", "&Help"},
          {"IDS_19", "&Abort"},
          {"IDS_20", "&Retry"},
          {"IDS_21", "&Ignore"},
          // reminder lead times
          {"IDS_25", "0 minutes"},
          {"IDS_26", "5 minutes"},
          {"IDS_27", "10 minutes"},
          {"IDS_28", "15 minutes"},
          {"IDS_29", "30 minutes"},
          {"IDS_30", "1 hour"},
          {"IDS_31", "2 hours"},
          {"IDS_32", "3 hours"},
          {"IDS_33", "4 hours"},
          {"IDS_34", "5 hours"},
          {"IDS_35", "6 hours"},
          {"IDS_36", "12 hours"},
          {"IDS_37", "1 day"},
          {"IDS_38", "2 days"},
          {"IDS_39", "3 days"},
          // pick dialogs
          {"IDS_45", "Category"},
          {"IDS_50", "Name"},
          {"IDS_55", "Select categories"},
          {"IDS_59", "Select assignees"},
          {"IDS_63", "Select contacts"},
          // colour selectors
          {"IDS_43", "No color"},
          // item model
          {"IDS_10", "Contact \"%s\" does not exist. Do you want to add it now?"},
          {"IDS_11", "Category \"%s\" does not exist. Do you want to add it now?"},
          {"IDS_24", "Database file format invalid"},
          {"strErrTextTooLong", "\"%s\" is longer than the %d characters kept here. Nothing was changed."},
          // exclusive access
          {"IDS_46", "Locking database..."},
          {"IDS_49", "Reason: "},
          // plug-ins: the version question
          {"IDS_47", "Plugin %s is not designed for this version of Zelvane."},
          {"IDS_48", "Do you want to load it anyway?"},
          {"IDS_93", "Upgrade table "},
          {"IDS_114", "Database temporary locked..."},
          {"strErrExclusive",
           "It's currently not possible to open file exclusively - someone else is using it at this "
           "moment\nPlease try again later."},
          {"strDoYouWantToRetry", "Do you want to retry?"},
          // new data file
          {"strErrFileExists", "File \"%s\" already exists. A new data file never replaces one."},
          // dataset errors
          {"IDS_58", "The item you are trying to edit is locked by another user. "},
          {"IDS_60", "Do you want to try again?"},
          {"IDS_61", "The table you are trying to edit is locked by another user. "},
          {"IDS_65", "The item you are trying to edit has been deleted by another user."},
          {"IDS_68", "The data will now be refreshed"},
          {"IDS_69", "The data is locked. "},
          {"IDS_71", "The table is locked. "},
          {"IDS_73", "The item you are trying to delete has been modified by another user. "},
          {"IDS_74", "The data will now be refreshed."},
          {"IDS_75", "The item you are trying to delete has been deleted by another user "},
          {"IDS_77", ". Please change the record to make the constraint satisfied "},
          {"IDS_79", "Do you want to try to post this record again?"},
          // maintenance and upgrade
          {"IDS_84", "Step 3 of 3: Compacting..."},
          {"IDS_85", "Step 1 of 3: Repairing..."},
          {"IDS_86",
           "Database needs reparation. Click Yes to attempt it now. You can start it manually anytime by "
           "choosing option from the Tools menu."},
          {"IDS_110", "Error while creating table"},
          {"IDS_112", "File successfully upgraded."},
          {"IDS_113", "Please use Tools | Compact and Repair to optimize file"},
          // password of the data file
          {"strErrPasswordChars",
           "The password holds characters a data file password cannot hold (only those of the Western "
           "European code page can be used). Please type it again."},
      });
  // The reference stays valid until statics are destroyed at exit.
  return texts;
}

}  // namespace zelvane
