#pragma once

#include <QPointer>
#include <QWidget>

namespace report {

class PagedReport;

// Shows one page of a paged report at a time, as it will be printed, at a chosen scale; a
// page that can be neither painted nor estimated yet shows as a blank sheet with a note.
class PageView : public QWidget {
    Q_OBJECT

public:
    explicit PageView(QWidget* parent = nullptr);

    void setReport(PagedReport* report);
    PagedReport* report() const { return report_; }
    // The page shown, from 0.
    qint64 page() const { return page_; }
    void showPage(qint64 page);
    void setZoom(qreal zoom);
    qreal zoom() const { return zoom_; }
    // Whether the page shown is painted (cut or estimated), not waiting.
    bool pageReady() const;

    QSize sizeHint() const override;

signals:
    void pageChanged(qint64 page);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<PagedReport> report_;
    qint64 page_ = 0;
    qreal zoom_ = 1;
};

} // namespace report
