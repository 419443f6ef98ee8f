#include "ui/BoundWidgets.h"

#include "common/LineBreaks.h"

#include <QTextDocument>
#include <limits>

namespace ui {

namespace {
// A column holds texts of any length; a box must not cut a loaded value short (a line edit
// takes 32767 characters unless told otherwise), or the next save would store the cut value.
constexpr int ANY_LENGTH = std::numeric_limits<int>::max();

// Sets a flag for the duration of a scope.
class Loading {
public:
    explicit Loading(bool& flag) : flag_(flag) { flag_ = true; }
    ~Loading() { flag_ = false; }

private:
    bool& flag_;
};
} // namespace

BoundLabel::BoundLabel(const QString& column, QWidget* parent) : QLabel(parent), column_(column) {}

void BoundLabel::show(const QVariant& value) {
    setText(store::fieldText(value));
    emit shown();
}

BoundLineEdit::BoundLineEdit(const QString& column, QWidget* parent)
    : QLineEdit(parent), column_(column) {
    setMaxLength(ANY_LENGTH);
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!loading_)
            changed_ = true;
    });
}

void BoundLineEdit::show(const QVariant& value) {
    {
        Loading loading(loading_);
        changed_ = false;
        setText(store::fieldText(value));
    }
    emit shown();
}

BoundTextEdit::BoundTextEdit(const QString& column, QWidget* parent)
    : QPlainTextEdit(parent), column_(column) {
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_)
            changed_ = true;
    });
}

void BoundTextEdit::show(const QVariant& value) {
    {
        Loading loading(loading_);
        changed_ = false;
        setPlainText(common::withLineFeeds(store::fieldText(value)));
    }
    emit shown();
}

QString BoundTextEdit::text() const {
    // The raw text keeps every character as shown (the plain text turns no-break spaces into
    // blanks and line separators into line breaks); its paragraph separators are the lines.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return text;
}

BoundComboBox::BoundComboBox(const QString& column, QWidget* parent)
    : QComboBox(parent), column_(column) {
    setEditable(true);
    lineEdit()->setMaxLength(ANY_LENGTH);
    setInsertPolicy(QComboBox::NoInsert);
    // The box holds exactly what the user typed: no completion from the list slips in.
    setCompleter(nullptr);
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (!loading_)
            changed_ = true;
    });
}

void BoundComboBox::show(const QVariant& value) {
    {
        Loading loading(loading_);
        changed_ = false;
        setCurrentIndex(-1);
        setEditText(store::fieldText(value));
    }
    emit shown();
}

void BoundComboBox::setList(const QStringList& values) {
    Loading loading(loading_);
    const QString text = currentText();
    clear();
    addItems(values);
    setCurrentIndex(-1);
    setEditText(text);
}

} // namespace ui
