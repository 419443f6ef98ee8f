#pragma once

class QString;

namespace entry {

// The entry window's warnings. Each is a modal box with the application title.

// A save failed: "保存", or entering the schedule text.
void showSaveMessage();
// Entering the date box could not store the pending edits.
void showDateBoxMessage();
// A record could not be added.
void showAddMessage();
// A text typed into the date box is no date: names it and the forms that are read.
void showNotADateMessage(const QString& typed);

} // namespace entry
