#pragma once

#include <QString>

namespace app::import {

// What the look at KDATA.mdb at start-up came to.
struct StartupImport {
    enum class Outcome {
        NotOldBook, // a database of ours (or no file): start-up goes on as ever
        Converted,  // an old book was converted; start-up goes on over the new file
        Ended,      // the user declined or cancelled, or the conversion failed: the program ends
    };
    Outcome outcome = Outcome::NotOldBook;
    // The password the converted file carries, already given by the user; empty for none.
    QString password;
};

// Looks at the first page of `databasePath`; when it is an old Jet schedule book, asks
// whether to convert it, asks for its old password when it had one, converts it with a
// progress dialog and reports the result. Runs before the backup copy and the check of the
// database, and changes nothing unless the user agrees and the conversion succeeds.
StartupImport offerOldBookImport(const QString& databasePath);

} // namespace app::import
