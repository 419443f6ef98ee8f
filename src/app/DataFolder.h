#pragma once

#include <QString>

namespace app {

// Where the schedule book and the files the program writes beside it live: the program's own
// folder when the program may write there (a copy run from where it was built or unpacked),
// otherwise the user's own data folder, so that an installed program's folder stays untouched.
// An installed program, marked by a file "installed" beside it, always uses the user's own
// data folder, even when whoever runs it (root) may write beside it.
// Throws StartupFailure when the user has no data folder.
QString dataFolder(const QString& programFolder);

// The schedule book that a copy of the program keeps in its own folder when that folder cannot
// be written (a portable copy on a read-only medium), so that the program uses the user's own
// data folder instead: its path, or an empty text when there is none.
QString bookInReadOnlyProgramFolder(const QString& programFolder);

// The first start with the user's own data folder, where neither the schedule book `bookPath`
// nor the backup folder `backupFolder` exists yet, creates the folder and an empty schedule
// book in it. A folder that has been used is left alone: a book missing from it is a start-up
// failure, not something to replace silently with an empty one. Throws on failure.
void createFirstBook(const QString& bookPath, const QString& backupFolder);

// Makes the user's own data folder and the book in it private to their owner (0700 and
// 0600), whatever umask or earlier version created them. Links are not followed.
void keepPrivate(const QString& dataFolder, const QString& bookPath);

} // namespace app
