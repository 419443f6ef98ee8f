#pragma once

#include "store/BoundField.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

// Widgets bound to a column of a data connection. Each keeps its "changed" state: any text
// the user types or the program writes marks it changed; a load by the connection does not.
// Each announces a load with `shown()`, after the text (and its change signals) were set.
namespace ui {

// Display only: shows the column, never writes it.
class BoundLabel : public QLabel, public store::BoundField {
    Q_OBJECT
public:
    BoundLabel(const QString& column, QWidget* parent);
    QString dataField() const override { return column_; }
    void show(const QVariant& value) override;
    QString text() const override { return QLabel::text(); }
    bool changed() const override { return false; }
    void clearChanged() override {}
    using QLabel::show;

signals:
    void shown();

private:
    QString column_;
};

// A one-line text box.
class BoundLineEdit : public QLineEdit, public store::BoundField {
    Q_OBJECT
public:
    BoundLineEdit(const QString& column, QWidget* parent);
    QString dataField() const override { return column_; }
    void show(const QVariant& value) override;
    QString text() const override { return QLineEdit::text(); }
    bool changed() const override { return changed_; }
    void clearChanged() override { changed_ = false; }
    using QLineEdit::show;

signals:
    void shown();

private:
    QString column_;
    bool loading_ = false;
    bool changed_ = false;
};

// A multi-line text box. The column keeps its line breaks as CR LF.
class BoundTextEdit : public QPlainTextEdit, public store::BoundField {
    Q_OBJECT
public:
    BoundTextEdit(const QString& column, QWidget* parent);
    QString dataField() const override { return column_; }
    void show(const QVariant& value) override;
    QString text() const override;
    bool changed() const override { return changed_; }
    void clearChanged() override { changed_ = false; }
    using QPlainTextEdit::show;

signals:
    void shown();

private:
    QString column_;
    bool loading_ = false;
    bool changed_ = false;
};

// An editable combo box: its text is bound to a column, its list is fed by a list source.
// Picking from the list puts the listed text itself into the box.
class BoundComboBox : public QComboBox, public store::BoundField, public store::ListField {
    Q_OBJECT
public:
    // `column` is both the bound column and the listed one.
    BoundComboBox(const QString& column, QWidget* parent);
    QString dataField() const override { return column_; }
    void show(const QVariant& value) override;
    QString text() const override { return currentText(); }
    bool changed() const override { return changed_; }
    void clearChanged() override { changed_ = false; }
    QString listField() const override { return column_; }
    // Replaces the list; the text in the box and its changed state stay as they were.
    void setList(const QStringList& values) override;
    using QComboBox::show;

signals:
    void shown();

private:
    QString column_;
    bool loading_ = false;
    bool changed_ = false;
};

} // namespace ui
