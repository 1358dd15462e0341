/*
 * Holds the SQL that creates the tables of a new data file as one text, and hands out its final
 * part for files that lack only the attachment table. The upgrade of older files adds columns by
 * its own lists, so a type or size changed here, such as the 150 characters of UID or the 40 of
 * LockRequest, has to be changed there as well. The compound primary keys of the two link tables
 * keep the same pair from being stored twice. No foreign keys are declared, so the script itself
 * does not make the database remove link rows along with their task.
 */
#include "data/dm/schema_script.h"

#include <cstring>

namespace zelvane {

// Each statement ends in ");" and the column lists follow the tables' stored order.
const char* const kCreateTablesScript = R"sql(
CREATE TABLE TTask (
  ID AUTOINC,
  UID VARCHAR(150),
  Deleted LOGICAL DEFAULT False NOT NULL,
  IsATask LOGICAL DEFAULT False NOT NULL,
  TaskOrder FLOAT,
  DateCreated DATETIME,
  Color INTEGER DEFAULT 16777215,
  BeginDate DATE,
  WholeDay LOGICAL DEFAULT False,
  Description WIDESTRING(100),
  ID_Linked INTEGER DEFAULT 0,
  ID_Parent INTEGER DEFAULT 0,
  Completed INTEGER DEFAULT 0,
  Duration INTEGER DEFAULT 30,
  NextAlarm DATETIME,
  Priority INTEGER DEFAULT 5,
  Time TIME,
  DateCompleted DATETIME,
  Notes FORMATTEDMEMO,
  Recurring LOGICAL DEFAULT False NOT NULL,
  RecurringString MEMO,
  MinTime DATETIME,
  MaxTime DATETIME,
  Remind LOGICAL DEFAULT False NOT NULL,
  RemindTime DATETIME,
  RemindMinBefore INTEGER,
  LastChanged DATETIME,
  AlwaysVisible LOGICAL DEFAULT False,
  Status INTEGER DEFAULT 0,
  NrAttachments INTEGER DEFAULT 0,
  PRIMARY KEY PrimaryKey (ID),
  INDEX LinkedID (ID_Linked),
  INDEX UID (UID),
  INDEX Description (Description NOCASE),
  INDEX TaskOrder (TaskOrder)
);
CREATE TABLE TCategory (
  ID AUTOINC,
  Name WIDESTRING(50),
  Color INTEGER DEFAULT 16777215,
  PRIMARY KEY PrimaryKey (ID),
  INDEX Name (Name NOCASE)
);
CREATE TABLE TContact (
  ID AUTOINC,
  UID VARCHAR(150),
  Deleted LOGICAL DEFAULT False NOT NULL,
  Assignee LOGICAL DEFAULT False NOT NULL,
  FirstName WIDESTRING(50),
  MiddleName WIDESTRING(50),
  LastName WIDESTRING(50),
  Initials WIDESTRING(3),
  DisplayAs WIDESTRING(100),
  Email VARCHAR(50),
  Web VARCHAR(50),
  PhoneHome VARCHAR(50),
  PhoneWork VARCHAR(50),
  PhoneMobile VARCHAR(50),
  Fax VARCHAR(50),
  PostAddr1 WIDESTRING(50),
  PostAddr2 WIDESTRING(50),
  City WIDESTRING(50),
  Zip VARCHAR(50),
  State WIDESTRING(30),
  Country WIDESTRING(50),
  Birthdate DATE,
  RemindOnBirthday LOGICAL,
  Company WIDESTRING(50),
  JobTitle WIDESTRING(50),
  User1 WIDESTRING(50),
  User2 WIDESTRING(50),
  User3 WIDESTRING(50),
  User4 WIDESTRING(50),
  Notes FORMATTEDMEMO,
  LastChanged DATETIME,
  PRIMARY KEY PrimaryKey (ID),
  INDEX LastName (LastName NOCASE),
  INDEX DisplayAs (DisplayAs NOCASE)
);
CREATE TABLE TNote (
  ID AUTOINC,
  UID VARCHAR(150),
  Deleted LOGICAL DEFAULT False NOT NULL,
  DateTime DATETIME,
  Content FORMATTEDMEMO,
  LastChanged DATETIME,
  PRIMARY KEY PrimaryKey (ID),
  INDEX DateTime (DateTime)
);
CREATE TABLE TSystem (
  BackupPath VARCHAR(250),
  BackupDays INTEGER DEFAULT 1,
  LastBackup DATETIME,
  LockRequest WIDECHAR(40),
  LockTime DATETIME
);
CREATE TABLE TTaskCategory (
  ID_Task INTEGER,
  ID_Category INTEGER,
  PRIMARY KEY PrimaryKey (ID_Task, ID_Category),
  INDEX ID_Task (ID_Task),
  INDEX ID_Category (ID_Category)
);
CREATE TABLE TTaskContact (
  ID_Task INTEGER,
  ID_Contact INTEGER,
  PRIMARY KEY PrimaryKey (ID_Task, ID_Contact),
  INDEX ID_Contact (ID_Contact),
  INDEX ID_Task (ID_Task)
);
CREATE TABLE TAttachment (
  ID AUTOINC,
  ItemType INTEGER,
  ID_Item INTEGER,
  Filename WIDESTRING(255),
  Embedded LOGICAL DEFAULT False,
  FileContent BLOB BLOBBlockSize 102400 BLOBCompressionAlgorithm BZIP BLOBCompressionMode 9
);
)sql";

// Returns a pointer into the script, not a copy: it stays valid for the whole run and the caller
// must not free it. The search runs once, at the first call, and later calls reuse its result.
const char* AttachmentTableScript() {
  // The last statement of the script.
  static const char* const statement = std::strstr(kCreateTablesScript, "CREATE TABLE TAttachment");
  // The text runs from the match to the end of the script, so a table added after TAttachment
  // would be created by the upgrade's attachment step too. New tables therefore belong before it.
  // The search is exact, including case and spacing: if the statement's opening words change in
  // the script alone, the result is null.
  return statement;
}

}  // namespace zelvane
