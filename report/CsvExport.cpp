#include "CsvExport.h"

#include "store/Dates.h"
#include "store/ScheduleTable.h"

namespace report {

namespace {

const QString rowEnd = QStringLiteral("\r\n");

QString field(const QString& value) {
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) &&
        !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool startsAsFormula(const QString& value) {
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    return !value.isEmpty() && formulaStarts.contains(value.front());
}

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
    const auto text = [guardFormulas](const QString& value) {
        return guardFormulas ? guarded(value) : value;
    };
    return row({QString::number(entry.id),
                entry.date.isValid() ? store::dates::shortText(entry.date) : QString(),
                text(entry.title), text(entry.key1), text(entry.key2), text(entry.text)});
}

bool holdsFormulaStart(const ScheduleEntry& entry) {
    return startsAsFormula(entry.title) || startsAsFormula(entry.key1) ||
           startsAsFormula(entry.key2) || startsAsFormula(entry.text);
}

} // namespace report
