/*
 * Builds CSV text for records, taking the columns in FIELDS order: a header from the column names,
 * then one row per record. field() quotes a value only when it must. guarded() puts an apostrophe
 * before a text that starts like a formula, and holdsFormulaStart applies the same test so that
 * guarded records can be counted.
 */
#include "CsvExport.h"

#include "store/Dates.h"
#include "store/ScheduleTable.h"

namespace report {

namespace {

const QString rowEnd = QStringLiteral("\r\n");

QString field(const QString& value) {
    // For example, a"b,c is written as "a""b,c".
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) &&
        !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool startsAsFormula(const QString& value) {
    // Only the first character counts; an empty text is never guarded.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    return !value.isEmpty() && formulaStarts.contains(value.front());
}

// This runs before quoting, so =1,2 is written as "'=1,2".
QString guarded(const QString& value) {
    return startsAsFormula(value) ? QLatin1Char('\'') + value : value;
}

QString row(const QStringList& fields) {
    QStringList quoted;
    for (const QString& value : fields)
        quoted.append(field(value));
    return quoted.join(QLatin1Char(',')) + rowEnd;
}

} // namespace

QString csvHeaderRow() {
    return row(store::schedule::columns());
}

QString csvRow(const ScheduleEntry& entry, bool guardFormulas) {
    using store::schedule::FieldKind;
    QStringList fields;
    for (const store::schedule::EntryField& field : store::schedule::FIELDS) {
        switch (field.kind) {
        case FieldKind::Id:
            fields.append(QString::number(entry.id));
            break;
        case FieldKind::Day:
            // An undated record gets an empty field.
            fields.append(entry.date.isValid() ? store::dates::shortText(entry.date) : QString());
            break;
        case FieldKind::Line:
        case FieldKind::Long: {
            const QString& text = entry.*field.text;
            // Only text fields are guarded; the ID and the date never are.
            fields.append(guardFormulas ? guarded(text) : text);
            break;
        }
        }
    }
    return row(fields);
}

bool holdsFormulaStart(const ScheduleEntry& entry) {
    // Only fields with a text member are checked, which are the same ones csvRow guards.
    for (const store::schedule::EntryField& field : store::schedule::FIELDS)
        if (field.text && startsAsFormula(entry.*field.text))
            return true;
    return false;
}

} // namespace report
