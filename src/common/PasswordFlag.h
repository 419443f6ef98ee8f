#pragma once

#include <QString>
#include <stdexcept>

namespace common {

// The per-user settings entry "DPAS_FLG" that records that the database carries a password,
// so that later starts ask for it.

// The settings store could not be read or written.
class SettingsError : public std::runtime_error {
public:
    explicit SettingsError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// The entry's text, or "ERROR" while it is absent. Throws SettingsError when the settings
// store cannot be read.
QString readPasswordFlag();

// Writes "1" and forces it to disk. Throws SettingsError when the settings store cannot be
// written.
void writePasswordFlag();

// Whether the settings store could be written now (its file, or the folder it would be made
// in, is writable): asked before a change that must be followed by writing the entry.
bool passwordFlagWritable();

} // namespace common
