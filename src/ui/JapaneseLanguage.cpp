/*
 * Sets the default locale to Japanese, installs an application-wide filter that puts each
 * calendar's year before its month, and loads Qt's own Japanese translation. The filter acts on a
 * calendar's Polish event and marks the calendar with a property so the rearrangement happens only
 * once.
 */
#include "ui/JapaneseLanguage.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QSpinBox>
#include <QToolButton>
#include <QTranslator>

namespace ui {

namespace {

const QString YEAR = QStringLiteral("年");

// Calendars head their pages the Japanese way, year before month: "2026年 12月".
void showYearFirst(QCalendarWidget* calendar) {
    auto* bar = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
    auto* layout = bar ? qobject_cast<QBoxLayout*>(bar->layout()) : nullptr;
    auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    auto* year = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
    auto* yearEdit = calendar->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
    // These internal child names may be absent; the heading is then left as Qt builds it.
    if (!layout || !month || !year || !yearEdit)
        return;
    layout->removeWidget(year);
    layout->removeWidget(yearEdit);
    const int at = layout->indexOf(month);
    layout->insertWidget(at, yearEdit);
    // Both go in at the month's old index, the year button last, so the order becomes year button,
    // year edit, month.
    layout->insertWidget(at, year);
    yearEdit->setSuffix(YEAR);
    // Runs now and after every page change; the endsWith check keeps the suffix from being added
    // twice.
    const auto markYear = [year] {
        if (!year->text().endsWith(YEAR))
            year->setText(year->text() + YEAR);
    };
    markYear();
    QObject::connect(calendar, &QCalendarWidget::currentPageChanged, year, markYear);
}

// Gives every calendar of the program its Japanese heading as it is first shown.
class CalendarHeadings : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Polish arrives before a widget is first shown, so the heading is changed before the user
        // sees it.
        if (event->type() == QEvent::Polish)
            if (auto* calendar = qobject_cast<QCalendarWidget*>(watched);
                calendar && !calendar->property(doneProperty).toBool()) {
                calendar->setProperty(doneProperty, true);
                showYearFirst(calendar);
            }
        return false;
    }

private:
    static constexpr const char* doneProperty = "yearFirst";
};

} // namespace

bool useJapanese(QCoreApplication& app) {
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);
    app.installEventFilter(new CalendarHeadings(&app));
    // The application owns the translator, so it lives as long as the texts it translates.
    auto* translator = new QTranslator(&app);
    if (!translator->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace ui
