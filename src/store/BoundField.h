#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace store {

// A control tied to one column of a data connection's current record. The connection decides
// when the field is loaded (`show`) and when its value is written into the record.
class BoundField {
public:
    virtual ~BoundField() = default;
    // The column the field shows ("ID", "日付", "タイトル", ...).
    virtual QString dataField() const = 0;
    // Loads a stored value (null for an empty column or no current record) and leaves the
    // field in step with the record. Day values arrive as QDate, the ID as a whole number.
    virtual void show(const QVariant& value) = 0;
    // The text the field would write into its column.
    virtual QString text() const = 0;
    // True once the user typed or the program wrote into the field since it was shown.
    virtual bool changed() const = 0;
    // Called after the field's text was written into the record.
    virtual void clearChanged() = 0;
};

// The drop-down list of a combo box fed by a list source.
class ListField {
public:
    virtual ~ListField() = default;
    // The column whose values the list offers.
    virtual QString listField() const = 0;
    virtual void setList(const QStringList& values) = 0;
};

// How a stored value reads in a text field: days as short date text, numbers as digits.
QString fieldText(const QVariant& value);

} // namespace store
