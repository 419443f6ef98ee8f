#pragma once

#include <QString>

// How start-up ended: the program runs with its main window shown, or it has ended (the
// start-up failure was reported, or the password prompt was cancelled) and must return
// without running the event loop.
enum class StartResult { Running, Ended };

// The start-up sequence: derives every path from the executable's own path, refreshes the
// backup copy of the database, probes it, asks for its password when the settings store says
// it carries one, and shows the main window.
StartResult Main(const QString& executablePath);

// Probes whether the database opens without a password and, when it does not, records in the
// settings store that it carries one. A book that the settings say has no password and that is
// found damaged gets no such record: its newest whole copy is offered at once instead, and
// app::StartupEnded is thrown when the book stays as it is. Throws common::SettingsError when
// the record cannot be written.
void DB_CHECK();
