#pragma once

#include <QString>
#include <optional>

// What start-up and the password prompt tell the user when KDATA.mdb cannot be used, and the
// offer to put the newest good backup copy in its place.
namespace restore_offer {

enum class Finding { Missing, Damaged, NotABook };
enum class Outcome {
    // The backup folder holds no good copy that could be offered: nothing was shown.
    NoCopy,
    // The user kept the file as it is, or the copy could not be put in place.
    Declined,
    // The newest good copy is now the database; the file it replaced was kept aside.
    Restored,
};

// Says what is wrong with the database and offers the newest good copy that passes the check
// a new copy passes (opens, quick check, the schedule table), naming its date and time; newer
// copies that fail it are passed over and kept. With a known `password` a copy must open with
// it. With none known (the file is missing) a copy must open without a password, or, when the
// settings say that the book has one, at least look like a whole encrypted file: start-up then
// checks it with the password that is asked for next.
Outcome offerNewestCopy(Finding finding, const std::optional<QString>& password);

// The newest copy that offerNewestCopy would offer; empty when there is none.
QString newestWholeCopy(const std::optional<QString>& password);

// The backup folder holds copies, but none that could be offered.
bool hasCopies();
void tellNoWholeCopy(Finding finding);

// The database is not a schedule book of this program and no copy is offered instead.
void refuseForeignFile();

// The database is held by another program.
void tellFileInUse();

} // namespace restore_offer
