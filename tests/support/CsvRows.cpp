/*
 * Reads a CSV file through python3's csv module, run in a child process that prints the rows as
 * one JSON list, which is parsed back into lists of strings.
 */
#include "CsvRows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

namespace fixtures {

QList<QStringList> csvRows(const QString& path, const QString& encoding) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return {};
    QProcess p;
    p.start(python, {"-c",
                     "import csv, json, sys\n"
                     "with open(sys.argv[1], newline='', encoding=sys.argv[2]) as f:\n"
                     "    print(json.dumps(list(csv.reader(f, strict=True))))\n",
                     path, encoding});
    p.waitForFinished(30000);
    QList<QStringList> rows;
    // A strict-mode CSV error or a timeout leaves no valid JSON on stdout, and an unparsable
    // document gives an empty array here, so the result then has no rows.
    for (const QJsonValue& row : QJsonDocument::fromJson(p.readAllStandardOutput()).array())
        rows.append(row.toVariant().toStringList());
    return rows;
}

} // namespace fixtures
