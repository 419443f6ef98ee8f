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

QString csvRow(const ScheduleEntry& entry) {
    return row({QString::number(entry.id),
                entry.date.isValid() ? store::dates::shortText(entry.date) : QString(), entry.title,
                entry.key1, entry.key2, entry.text});
}

} // namespace report
