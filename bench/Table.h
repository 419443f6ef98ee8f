/*
 * Collects the median figures of one record count and file kind, one row per add or addFigure call
 * in call order, and writes them either as an aligned terminal table or as CSV rows. Each Figure
 * carries the program's median and, when a baseline was measured, the raw median; a raw value of
 * -1 marks "no baseline".
 */
#pragma once

#include "BenchRun.h"
#include "Measure.h"

#include <QTextStream>
#include <cstdio>

namespace bench {

// The figures of one size and kind of file.
class Table {
public:
    Table(int size, QString kind) : size_(size), kind_(std::move(kind)) {}

    void add(const QString& operation, const QVector<double>& program,
             const QVector<double>& raw = {}) {
        // An empty raw list stores -1, which print shows as dashes and appendCsv leaves as empty
        // raw and ratio fields.
        figures_.append({operation, median(program), raw.isEmpty() ? -1 : median(raw)});
    }
    void addFigure(const Figure& figure) { figures_.append(figure); }

    void print(qint64 peakBytes, double bytesPerEntry) const {
        std::printf("\n%d records, %s file\n", size_, qPrintable(kind_));
        std::printf("%s %12s %12s %8s\n", qPrintable(padded(QStringLiteral("operation"))),
                    "program ms", "raw ms", "ratio");
        for (const Figure& f : figures_) {
            if (f.rawMs < 0)
                std::printf("%s %12.3f %12s %8s\n", qPrintable(padded(f.operation)), f.programMs,
                            "-", "-");
            else
                std::printf("%s %12.3f %12.3f %8.2f\n", qPrintable(padded(f.operation)),
                            f.programMs, f.rawMs, f.rawMs > 0 ? f.programMs / f.rawMs : 0.0);
        }
        // Bytes to megabytes: 52428800 peak bytes prints as 50.0 MB.
        std::printf("peak memory %.1f MB; listing every record kept %.1f bytes per entry\n",
                    peakBytes / 1048576.0, bytesPerEntry);
        std::fflush(stdout);
    }

    void appendCsv(QTextStream& out, qint64 peakBytes, double bytesPerEntry) const {
        for (const Figure& f : figures_) {
            // Columns are size, kind, operation, program ms, raw ms, ratio, peak bytes and bytes
            // per entry; no header row is written here.
            out << size_ << ',' << kind_ << ',' << f.operation << ',' << f.programMs << ','
                << (f.rawMs < 0 ? QString() : QString::number(f.rawMs)) << ','
                << (f.rawMs > 0 ? QString::number(f.programMs / f.rawMs) : QString()) << ','
                << peakBytes << ',' << bytesPerEntry << '\n';
        }
    }

private:
    // Pads to 30 columns of a terminal, where a Japanese character takes two.
    static QString padded(const QString& text) {
        int width = 0;
        for (QChar c : text)
            width += c.unicode() >= 0x1100 ? 2 : 1;
        // Text already 30 or more columns wide gets no padding, as qMax keeps the count at zero.
        return text + QString(qMax(0, 30 - width), QLatin1Char(' '));
    }

    int size_;
    QString kind_;
    QVector<Figure> figures_;
};

} // namespace bench
