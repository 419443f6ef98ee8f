#pragma once

#include <QString>
#include <QtGlobal>

// The values every window of the program shares. Texts start empty and numbers at 0; none is
// kept between runs.

// The application directory: where the executable lies, without a trailing separator.
inline QString APP_PATH;
// The backup folder "Back Up" in the application directory.
inline QString BACKUP_PATH;
// The help file "MIRTE.HLP" in the application directory.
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
