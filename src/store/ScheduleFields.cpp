// The lists the field table gives: columns, grid fields, the SELECT list and the insert. No
// database here, so that the query translation can be built without one.
#include "store/ScheduleTable.h"

namespace store::schedule {

// A linear scan comparing column names exactly; the pointer points into the static FIELDS array,
// so it stays valid for the whole run.
const EntryField* fieldOf(const QString& column) {
    for (const EntryField& field : FIELDS)
        if (field.column == column)
            return &field;
    return nullptr;
}

const QStringList& columns() {
    static const QStringList all = [] {
        QStringList names;
        for (const EntryField& field : FIELDS)
            names.append(field.column);
        return names;
    }();
    return all;
}

const std::vector<const EntryField*>& gridFields() {
    // Built once, on the first call; with the current widths ID, 日付, タイトル and both keys pass,
    // while スケジュール (width 0) is left out.
    static const std::vector<const EntryField*> shown = [] {
        std::vector<const EntryField*> fields;
        for (const EntryField& field : FIELDS)
            if (field.gridWidth > 0)
                fields.push_back(&field);
        return fields;
    }();
    return shown;
}

const QStringList& gridColumns() {
    // Derived from gridFields(), so both lists always agree; QueryCatalogue's sort accepts only
    // these names.
    static const QStringList shown = [] {
        QStringList names;
        for (const EntryField* field : gridFields())
            names.append(field->column);
        return names;
    }();
    return shown;
}

const QString& columnList() {
    static const QString list = columns().join(QStringLiteral(", "));
    return list;
}

const QString& insertWithIdSql() {
    static const QString sql = [] {
        QStringList places;
        // One placeholder per column: six columns give "?, ?, ?, ?, ?, ?", matching the six values
        // storedValues() returns in the same order.
        for (qsizetype i = 0; i < columns().size(); ++i)
            places.append(QStringLiteral("?"));
        return QStringLiteral("INSERT INTO ") + TABLE + QStringLiteral(" (") + columnList() +
               QStringLiteral(") VALUES (") + places.join(QStringLiteral(", ")) + QLatin1Char(')');
    }();
    return sql;
}

} // namespace store::schedule
