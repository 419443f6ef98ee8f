#pragma once

namespace entry {

// The entry window's three warnings. Each is a modal box with the application title.

// A save failed: "保存", or entering the schedule text.
void showSaveMessage();
// Entering the date box could not store the pending edits.
void showDateBoxMessage();
// A record could not be added.
void showAddMessage();

} // namespace entry
