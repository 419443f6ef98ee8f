#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace fixtures {

// The rows of a CSV file as Python's csv module reads them, in `encoding` ("utf-8-sig",
// "cp932"); empty when python3 is missing.
QList<QStringList> csvRows(const QString& path, const QString& encoding);

} // namespace fixtures
