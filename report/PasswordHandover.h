#pragma once

#include <QString>

namespace report {

// Takes the key of the schedule book the main program handed over in the report program's
// environment, and clears it there at once: the variable's text is overwritten in place and
// the variable removed, so that neither this process's environment nor any program it starts
// keeps it. Returns the password under which the store finds that key; empty when none was
// handed over (a database without a password).
QString takeHandedKey();

} // namespace report
