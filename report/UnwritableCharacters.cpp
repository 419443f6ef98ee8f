/*
 * Walks the fields in store::schedule::FIELDS, skipping those without a text member pointer, and
 * runs replaceIn on each. unwritable judges one character for a format, and replaceIn edits a
 * string only when it holds such a character.
 */
#include "UnwritableCharacters.h"

#include "store/ScheduleTable.h"

#include <algorithm>

namespace report {

namespace {

bool unwritable(QChar c, ExportFormat format) {
    const char16_t code = c.unicode();
    if (code == 0)
        return true;
    // Formats other than Calendar stop here: only U+0000 counts for them.
    if (format != ExportFormat::Calendar)
        return false;
    return (code < 0x20 && code != u'\t' && code != u'\n' && code != u'\r') || code == 0x7F;
}

bool replaceIn(QString& text, ExportFormat format) {
    const auto isUnwritable = [format](QChar c) { return unwritable(c, format); };
    // Reading first: writing through a QString's characters copies its shared text.
    if (std::none_of(text.cbegin(), text.cend(), isUnwritable))
        return false;
    std::replace_if(text.begin(), text.end(), isUnwritable, QChar(QChar::ReplacementCharacter));
    return true;
}

} // namespace

bool replaceUnwritable(ScheduleEntry& entry, ExportFormat format) {
    bool replaced = false;
    for (const store::schedule::EntryField& field : store::schedule::FIELDS)
        if (field.text)
            replaced |= replaceIn(entry.*field.text, format);
    return replaced;
}

} // namespace report
