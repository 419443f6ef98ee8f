#pragma once

#include <QString>
#include <QtGlobal>

// The values every window of the program shares. Texts start empty and numbers at 0; none is
// kept between runs.

// The folder of the program's own files: the executable, the report program and the help
// file. An installed program cannot write there.
inline QString PROGRAM_PATH;
// The application directory, where the schedule book and the files written beside it live:
// PROGRAM_PATH when the program may write there, otherwise the user's own data folder. No
// trailing separator.
inline QString APP_PATH;
// The backup folder "Back Up" in the application directory.
inline QString BACKUP_PATH;
// The help file "MIRTE.HLP" beside the executable.
inline QString HELP_FILE;
// The schedule database "KDATA.mdb" in the application directory.
inline QString DB_NAME;
// The display settings file "KAKUDAI.DAT" in the application directory.
inline QString KAKUDAI_PATH;
// The current database password; empty while the database has none.
inline QString DB_PAS;
// Outcome of the password prompt: 0 none yet or refused, 55 accepted, 13 cancelled.
inline int PAS_RESULT = 0;
// The record the browse window hands to the entry window; 0 means none.
inline qint64 EDIT_ID = 0;
