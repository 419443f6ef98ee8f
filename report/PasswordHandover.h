#pragma once

#include <QString>

namespace report {

// Takes the database password the main program handed over in the report program's
// environment, and clears it there at once: the variable's text is overwritten in place and
// the variable removed, so that neither this process's environment nor any program it starts
// keeps it. Empty when none was handed over (a database without a password).
QString takeHandedPassword();

} // namespace report
