/*
 * Reads the benchmark CSV into one series per operation and file kind, each keyed by record count,
 * and draws the series on a log-log chart saved as a PNG. Only the operations listed in `plotted`
 * are drawn, each in its own colour. Plain books are drawn solid and encrypted ones dashed, and
 * each drawn series gets its own legend line.
 */
#include "Plot.h"

#include <QFile>
#include <QImage>
#include <QLocale>
#include <QMap>
#include <QPainter>
#include <QTextStream>
#include <QtMath>

namespace bench {

namespace {

// The operations the plot shows, each in its own colour.
const QList<QPair<QString, QColor>> plotted = {
    {QStringLiteral("全データ表示"), QColor(0x1f, 0x77, 0xb4)},
    {QStringLiteral("並べ替え 日付"), QColor(0xff, 0x7f, 0x0e)},
    {QStringLiteral("検索 タイトル"), QColor(0x2c, 0xa0, 0x2c)},
    {QStringLiteral("次"), QColor(0xd6, 0x27, 0x28)},
    {QStringLiteral("保存"), QColor(0x94, 0x67, 0xbd)},
    {QStringLiteral("起動"), QColor(0x8c, 0x56, 0x4b)},
};

} // namespace

bool drawPlot(const QString& csvPath, const QString& pngPath) {
    QFile file(csvPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    // Skips the header row that runAll writes.
    in.readLine();
    // (operation, file kind) -> records -> program ms
    QMap<QPair<QString, QString>, QMap<double, double>> series;
    while (!in.atEnd()) {
        // Following the CSV header, field 0 is the records, 1 the file kind, 2 the operation and 3
        // the program ms. Rows with fewer than four fields are skipped, and a later row for the
        // same operation, kind and count replaces an earlier one.
        const QStringList fields = in.readLine().split(QLatin1Char(','));
        if (fields.size() < 4)
            continue;
        series[{fields[2], fields[1]}][fields[0].toDouble()] = fields[3].toDouble();
    }

    const QRect frame(90, 40, 760, 520);
    // Both axes are decimal exponents: x runs from 10^2 to 10^7 records, y from 10^-2 to 10^5 ms.
    const double minX = 2, maxX = 7;  // 100 .. 10,000,000 records
    const double minY = -2, maxY = 5; // 0.01 ms .. 100 s
    // Maps a point into the frame. For example, 10,000 records gives x = (4 − 2) / 5 = 0.4, i.e.
    // 90 + 0.4 × 760 = 394 px, and 10 ms gives y = (1 + 2) / 7 ≈ 0.43 of the height up from the
    // bottom. Times under 0.01 ms are clamped to the bottom edge.
    auto point = [&](double records, double ms) {
        const double x = (std::log10(records) - minX) / (maxX - minX);
        const double y = (std::log10(qMax(ms, 0.01)) - minY) / (maxY - minY);
        return QPointF(frame.left() + x * frame.width(), frame.bottom() - y * frame.height());
    };

    QImage image(1100, 620, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(13);
    p.setFont(font);
    p.setPen(QColor(0xdd, 0xdd, 0xdd));
    // Light grid lines at every power of ten on both axes, drawn before the black frame and labels
    // so these sit on top.
    for (int e = int(minX); e <= int(maxX); ++e)
        p.drawLine(point(std::pow(10, e), 0.01), point(std::pow(10, e), 1e5));
    for (int e = int(minY); e <= int(maxY); ++e)
        p.drawLine(point(100, std::pow(10, e)), point(1e7, std::pow(10, e)));
    p.setPen(Qt::black);
    p.drawRect(frame);
    for (int e = int(minX); e <= int(maxX); ++e)
        p.drawText(point(std::pow(10, e), 0.01) + QPointF(-20, 20),
                   QLocale::c().toString(qint64(std::pow(10, e))));
    for (int e = int(minY); e <= int(maxY); ++e)
        p.drawText(QRectF(0, point(100, std::pow(10, e)).y() - 8, 84, 16),
                   Qt::AlignRight | Qt::AlignVCenter, QString::number(std::pow(10, e)) + " ms");
    p.drawText(QRectF(frame.left(), frame.bottom() + 26, frame.width(), 20), Qt::AlignCenter,
               QStringLiteral("records"));
    p.drawText(QRectF(frame.left(), 8, frame.width(), 24), Qt::AlignCenter,
               QStringLiteral("Cost through the program against the number of records"));

    int legendY = frame.top();
    for (const auto& [operation, colour] : plotted) {
        for (const QString& kind : {QStringLiteral("plain"), QStringLiteral("encrypted")}) {
            // An operation and kind missing from the CSV is skipped and takes no legend line.
            const QMap<double, double> values = series.value({operation, kind});
            if (values.isEmpty())
                continue;
            QPen pen(colour, 2, kind == QStringLiteral("plain") ? Qt::SolidLine : Qt::DashLine);
            p.setPen(pen);
            QPolygonF line;
            // QMap keeps its keys sorted, so the polyline runs left to right by record count.
            for (auto it = values.begin(); it != values.end(); ++it)
                line << point(it.key(), it.value());
            p.drawPolyline(line);
            for (const QPointF& at : line)
                p.drawEllipse(at, 3, 3);
            // The legend sample is drawn in the series' pen before the pen turns black for its
            // label; each entry moves 22 px down.
            p.drawLine(frame.right() + 20, legendY + 8, frame.right() + 50, legendY + 8);
            p.setPen(Qt::black);
            p.drawText(frame.right() + 58, legendY + 13,
                       operation + QStringLiteral(" (") + kind + QStringLiteral(")"));
            legendY += 22;
        }
    }
    p.end();
    return image.save(pngPath);
}

} // namespace bench
