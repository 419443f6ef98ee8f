// One schedule entry carried through every reader and writer of the program, field by field as
// the field table lists them: an old book's conversion writes it into an encrypted book, and
// the table itself, a data connection and its grid rows, the browse grid, the report's records,
// its printed text and its word search, and each export read it back. Every field holds a
// value of its own, so a reader or writer that drops a field, or puts one field's value into
// another's place, fails for that field.
#include "CsvRows.h"
#include "EntryExport.h"
#include "ScheduleEntries.h"
#include "ScheduleReport.h"
#include "WordSearch.h"
#include "store/BoundField.h"
#include "store/DataConnection.h"
#include "store/Database.h"
#include "store/Dates.h"
#include "store/QueryCatalogue.h"
#include "store/ScheduleTable.h"
#include "store/jet/OldBookConversion.h"
#include "ui/Twips.h"
#include "windows/browse/ScheduleGrid.h"
#include "windows/browse/ScheduleGridModel.h"

#include <QHeaderView>
#include <QTemporaryDir>
#include <QtTest>
#include <libical/ical.h>
#include <memory>

using store::ScheduleEntry;
using store::schedule::EntryField;
using store::schedule::FieldKind;

namespace {

const QString password = QStringLiteral("項目 pw");

// The entry every reader must give back: each text field a value naming its field, the long
// texts with a second line.
ScheduleEntry sampleEntry() {
    ScheduleEntry entry;
    entry.id = 41;
    entry.date = QDate(2026, 5, 4);
    int n = 0;
    for (const EntryField& field : store::schedule::FIELDS) {
        if (!field.text)
            continue;
        QString& value = entry.*field.text;
        value = QStringLiteral("%1の値%2号").arg(field.column).arg(++n);
        if (field.kind == FieldKind::Long)
            value += QStringLiteral("\r\n二行目");
    }
    return entry;
}

const EntryField& fieldNamed(const QString& column) {
    const EntryField* field = store::schedule::fieldOf(column);
    Q_ASSERT(field);
    return *field;
}

// The field's value in the sample as a text: the ID's digits, the day in `dayText`'s form.
QString valueText(const EntryField& field, QString (*dayText)(const QDate&)) {
    const ScheduleEntry entry = sampleEntry();
    switch (field.kind) {
    case FieldKind::Id:
        return QString::number(entry.id);
    case FieldKind::Day:
        return dayText(entry.date);
    case FieldKind::Line:
    case FieldKind::Long:
        break;
    }
    return entry.*field.text;
}

// The first line of a text field's value: what a single-line view or a search shows of it.
QString firstLine(const EntryField& field) {
    return (sampleEntry().*field.text).section(QStringLiteral("\r\n"), 0, 0);
}

QString fileText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The event of a one-event iCalendar file, freed with the calendar.
struct ParsedCalendar {
    explicit ParsedCalendar(const QByteArray& bytes)
        : calendar(icalparser_parse_string(bytes.constData())),
          event(calendar ? icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT)
                         : nullptr) {}
    ~ParsedCalendar() {
        if (calendar)
            icalcomponent_free(calendar);
    }
    ParsedCalendar(const ParsedCalendar&) = delete;
    ParsedCalendar& operator=(const ParsedCalendar&) = delete;

    // The text of each of the event's properties `name`.
    QStringList values(const char* name) const {
        QStringList found;
        const icalproperty_kind kind = icalproperty_string_to_kind(name);
        for (icalproperty* p = icalcomponent_get_first_property(event, kind); p;
             p = icalcomponent_get_next_property(event, kind))
            found.append(QString::fromUtf8(icalvalue_get_text(icalproperty_get_value(p))));
        return found;
    }

    icalcomponent* calendar;
    icalcomponent* event;
};

} // namespace

class TestEntryFields : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("KDATA.mdb"));
        store::jet::OldBook book;
        book.records = {sampleEntry()};
        store::jet::installConvertedBook(path_, book, password);
    }

    // Every reader of the report program gives back the whole entry, the book's ID with it.
    void testReportReadsTheWholeEntry() {
        QCOMPARE(report::readEntries(path_, password), QVector<ScheduleEntry>{sampleEntry()});
        report::EntryLookup lookup(report::openForReading(path_, password));
        QCOMPARE(lookup.byId(41), sampleEntry());
    }

    void testEveryReaderCarriesTheField_data() {
        QTest::addColumn<QString>("column");
        for (const EntryField& field : store::schedule::FIELDS)
            QTest::newRow(field.column.toUtf8().constData()) << field.column;
    }

    // The converted book holds the field in its own column, as the program stores it.
    void testEveryReaderCarriesTheField() {
        QFETCH(QString, column);
        const EntryField& field = fieldNamed(column);
        auto db = store::Database::open(path_, password);
        store::Statement select = db->prepare(
            QStringLiteral("SELECT %1 FROM %2 WHERE ID = 41").arg(column, store::schedule::TABLE));
        QVERIFY(select.step());
        QCOMPARE(select.column(0).toString(), valueText(field, store::dates::isoText));
        db.reset();

        // A data connection shows it in the current record and in its grid row.
        store::DataConnection data;
        data.setDatabaseName(path_);
        data.setConnect(store::DATA_CONNECT(password));
        data.setRecordSource(store::BROWSE_ALL_SQL());
        data.Refresh();
        const QString shown = valueText(field, store::dates::shortText);
        QCOMPARE(store::fieldText(data.Recordset.Fields(column)), shown);
        QCOMPARE(store::fieldText(data.rowValue(0, column)), shown);

        // The browse grid shows it under its column name, as wide as the field asks, or not
        // at all.
        ScheduleGrid grid(data, nullptr);
        QAbstractItemModel* model = grid.model();
        int gridColumn = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == column)
                gridColumn = c;
        QCOMPARE(gridColumn >= 0, field.gridWidth > 0);
        if (gridColumn >= 0) {
            QCOMPARE(model->index(0, gridColumn).data().toString(),
                     valueText(field, store::dates::longText));
            if (gridColumn + 1 < model->columnCount())
                QCOMPARE(grid.horizontalHeader()->sectionSize(gridColumn),
                         ui::twips(field.gridWidth));
        }
        data.Close();

        // The CSV export writes it under its column name.
        const QString csv = dir_.filePath(QStringLiteral("entry.csv"));
        const auto entries = report::readEntries(path_, password);
        QVERIFY(report::exportEntries(entries, csv, {report::ExportFormat::Csv}).written);
        const QList<QStringList> rows = fixtures::csvRows(csv, QStringLiteral("utf-8-sig"));
        if (rows.isEmpty())
            QSKIP("python3 is needed to read the CSV file back");
        QCOMPARE(rows.size(), 2);
        const qsizetype at = rows[0].indexOf(column);
        QVERIFY2(at >= 0, "the CSV header names the column");
        QCOMPARE(rows[1].value(at), shown);

        if (field.kind == FieldKind::Id)
            return;
        // The printed page and the text export show the day as its heading and each text.
        const QString printed = report::PartLayout().entry(entries[0], true).text;
        const QString textFile = dir_.filePath(QStringLiteral("entry.txt"));
        QVERIFY(report::exportEntries(entries, textFile, {report::ExportFormat::Text}).written);
        const QString exported = fileText(textFile);
        const QByteArray ics = [&] {
            const QString path = dir_.filePath(QStringLiteral("entry.ics"));
            report::exportEntries(entries, path, {report::ExportFormat::Calendar});
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        const ParsedCalendar calendar(ics);
        QVERIFY(calendar.event);
        if (field.kind == FieldKind::Day) {
            const QString heading = store::dates::longTextWithHoliday(sampleEntry().date);
            QVERIFY(printed.contains(heading));
            QVERIFY(exported.contains(heading));
            QCOMPARE(QString::fromUtf8(
                         icaltime_as_ical_string(icalcomponent_get_dtstart(calendar.event))),
                     QStringLiteral("20260504"));
            return;
        }
        QVERIFY2(printed.contains(firstLine(field)), qPrintable(printed));
        QVERIFY2(exported.contains(firstLine(field)), qPrintable(exported));

        // The calendar export puts it into the property the field names.
        const QString value = sampleEntry().*field.text;
        QVERIFY2(
            calendar.values(field.calendarProperty)
                .join(QLatin1Char(','))
                .split(QLatin1Char(','))
                .contains(QString(value).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))),
            field.calendarProperty);

        // The word search finds the entry by a word of this field alone.
        const auto found =
            report::searchEntries(path_, password, report::searchWords(firstLine(field)), {});
        QVERIFY(found);
        QCOMPARE(found->size(), 1);
        QCOMPARE(found->first().id, 41);
    }

private:
    QTemporaryDir dir_;
    QString path_;
};

QTEST_MAIN(TestEntryFields)
#include "test_entry_fields.moc"
