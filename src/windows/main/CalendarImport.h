#pragma once

#include <QString>

class QWidget;

// "予定の読み込み…": brings the events of an iCalendar file into the schedule book as entries.
namespace calendar_import {

// Asks for an .ics file, then imports it (importFile).
void askAndImport(QWidget* parent);

// Reads the file, asks over which days repeating events are unfolded (saying how many
// entries that makes), writes every entry in one transaction and tells the user what came of
// it. Large files show a progress window that can stop the import with nothing written.
void importFile(QWidget* parent, const QString& path);

} // namespace calendar_import
