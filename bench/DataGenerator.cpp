/*
 * Fills a schedule book with reproducible sample records. A seeded generator picks each record's
 * day, title, two keys and text, and the rows go in through one prepared statement in transactions
 * of 20,000. An encrypted book is made by giving the freshly created empty book a password before
 * any row is inserted.
 */
#include "DataGenerator.h"

#include "store/Database.h"
#include "store/ScheduleTable.h"

#include <QDate>
#include <QRandomGenerator>
#include <QStringList>

namespace bench {

namespace {

const QStringList phrases = {
    QStringLiteral("打ち合わせの資料を準備する。"),   QStringLiteral("午後から本社で会議。"),
    QStringLiteral("見積書を先方へ送付した。"),       QStringLiteral("来週の出張の切符を手配。"),
    QStringLiteral("議事録をまとめて共有すること。"), QStringLiteral("新製品の説明会に参加。"),
    QStringLiteral("電話で日程を再調整した。"),       QStringLiteral("月末の締め作業を確認。"),
    QStringLiteral("健康診断は九時から。"),           QStringLiteral("顧客訪問、名刺を忘れずに。"),
    QStringLiteral("報告書の下書きを見直す。"),       QStringLiteral("雨のため現場作業は延期。"),
};

// Builds a text of 50 to 2,000 characters, since bounded(1951) gives 0 to 1,950. Random phrases
// are appended, with a line break after about one in six, and the text is then cut to the length.
// The extra reserve leaves room for the last phrase's overshoot.
QString scheduleText(QRandomGenerator& random) {
    const int length = 50 + int(random.bounded(1951));
    QString text;
    text.reserve(length + 40);
    while (text.size() < length) {
        text += phrases[int(random.bounded(phrases.size()))];
        if (random.bounded(6) == 0)
            text += QStringLiteral("\r\n");
    }
    text.truncate(length);
    return text;
}

} // namespace

void generateDatabase(const QString& path, const QString& password, int count, quint32 seed) {
    store::schedule::createEmptyDatabase(path);
    if (!password.isEmpty()) {
        // The password is set through an exclusive connection opened without one. That connection
        // ends with this block, before the book is reopened with the new password.
        auto db = store::Database::open(path, {}, {.exclusive = true});
        db->NewPassword({}, password);
    }
    auto db = store::Database::open(path, password);
    // Synchronous writes are off only while filling and are set back to FULL at the end.
    db->exec(QStringLiteral("PRAGMA synchronous=OFF"));
    store::Statement insert = db->prepare(
        QStringLiteral("INSERT INTO スケジュール帳 (日付, タイトル, 検索キー１, 検索キー２, "
                       "スケジュール) VALUES (?, ?, ?, ?, ?)"));
    QRandomGenerator random(seed);
    const QDate first(1996, 1, 1);
    constexpr int batch = 20000;
    // A transaction opens at each multiple of 20,000 and commits on the last record of a batch or
    // of the whole run. For example, count = 45,000 commits after records 20,000, 40,000 and
    // 45,000; count = 0 opens none.
    for (int i = 0; i < count; ++i) {
        if (i % batch == 0)
            db->exec(QStringLiteral("BEGIN"));
        insert.reset();
        // Days fall within 365 × 30 days of the first day, with 300 titles and 200 and 100 values
        // for the two keys.
        insert.bindAll({first.addDays(random.bounded(365 * 30)).toString(Qt::ISODate),
                        QStringLiteral("件名%1").arg(random.bounded(300)),
                        QStringLiteral("分類%1").arg(random.bounded(200)),
                        QStringLiteral("場所%1").arg(random.bounded(100)), scheduleText(random)});
        insert.step();
        if (i % batch == batch - 1 || i == count - 1)
            db->exec(QStringLiteral("COMMIT"));
    }
    db->exec(QStringLiteral("PRAGMA synchronous=FULL"));
}

} // namespace bench
