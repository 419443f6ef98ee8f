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

// Says what is wrong with the database and offers the newest good copy, naming its date and
// time. The copy is offered only when it opens with `password` as a schedule book; when the
// password is unknown (the file is missing) any good copy is offered.
Outcome offerNewestCopy(Finding finding, const std::optional<QString>& password);

// The database is not a schedule book of this program and no copy is offered instead.
void refuseForeignFile();

// The database is held by another program.
void tellFileInUse();

} // namespace restore_offer
