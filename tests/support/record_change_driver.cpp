// Saves, adds and deletes records through a data connection, as the entry window does, until it
// is killed; the crash-safety test kills it at random instants.
//   record_change_driver <database> <password> <first generation> <seed>
// Before each step it writes the step on a line, after its commit "done":
//   "save <id> <generation>" ... "done"   (the record now holds that generation's content)
//   "add" ... "done <id>"                 (a new record with no values)
//   "delete <id>" ... "done"
#include "RecordGenerations.h"

#include "store/DataConnection.h"
#include "store/QueryCatalogue.h"
#include "store/ScheduleTable.h"
#include "store/StoreError.h"

#include <QRandomGenerator>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A bound text box of the form: what the program writes into it counts as an edit.
class Field : public store::BoundField {
public:
    explicit Field(QString column) : column_(std::move(column)) {}
    QString dataField() const override { return column_; }
    void show(const QVariant& value) override {
        text_ = store::fieldText(value);
        changed_ = false;
    }
    QString text() const override { return text_; }
    bool changed() const override { return changed_; }
    void clearChanged() override { changed_ = false; }
    void write(const QString& text) {
        text_ = text;
        changed_ = true;
    }

private:
    QString column_;
    QString text_;
    bool changed_ = false;
};

void say(const QByteArray& line) {
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: record_change_driver <database> <password> <generation> "
                             "<seed>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString password = QString::fromLocal8Bit(argv[2]);
    qint64 generation = QByteArray(argv[3]).toLongLong();
    QRandomGenerator random(quint32(QByteArray(argv[4]).toUInt()));

    namespace schedule = store::schedule;
    Field date(schedule::DATE), title(schedule::TITLE), key1(schedule::KEY1), key2(schedule::KEY2),
        text(schedule::TEXT);
    store::DataConnection data;
    for (Field* field : {&date, &title, &key1, &key2, &text})
        data.bind(field);
    try {
        data.setConnect(store::DATA_CONNECT(password));
        data.setDatabaseName(path);
        data.setRecordSource(store::ENTRY_ALL_SQL());
        data.Refresh();
        store::RecordCursor& records = data.Recordset;
        for (;;) {
            const int count = records.RecordCount();
            const quint32 dice = random.bounded(10u);
            if (count < 5 || (count < 30 && dice < 2)) {
                say("add");
                records.AddNew();
                records.Update();
                say("done " + QByteArray::number(data.Database().lastInsertId()));
            } else if (dice < 4) {
                data.setCurrentRow(int(random.bounded(quint32(count))));
                const qint64 id = records.Fields(0).toLongLong();
                say("delete " + QByteArray::number(id));
                records.Delete();
                say("done");
            } else {
                data.setCurrentRow(int(random.bounded(quint32(count))));
                const qint64 id = records.Fields(0).toLongLong();
                ++generation;
                const crash::Content content = crash::contentOf(generation);
                date.write(content.date.toString(QStringLiteral("yyyy/MM/dd")));
                title.write(content.title);
                key1.write(content.key1);
                key2.write(content.key2);
                text.write(content.text);
                say("save " + QByteArray::number(id) + ' ' + QByteArray::number(generation));
                data.UpdateRecord();
                say("done");
            }
        }
    } catch (const store::StoreError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
