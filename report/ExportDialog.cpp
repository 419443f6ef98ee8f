/*
 * Builds the save dialog for an export and turns the user's answer into an ExportChoice. The
 * format chooses the title, default file name, filter and suffix. For CSV, a character-code box
 * and a formula-guard check box are added to the dialog's grid, and the unencrypted-file note goes
 * below all other rows. A cancel or an empty selection gives no choice.
 */
#include "ExportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

namespace report {

namespace {

struct FormatFile {
    QString title;
    QString fileName;
    QString filter;
    QString suffix;
};

// Text, and any value the switch does not list, falls through to the text-file set after the
// switch, so every call returns all four strings.
FormatFile formatFile(ExportFormat format) {
    switch (format) {
    case ExportFormat::Csv:
        return {QStringLiteral("CSV形式で書き出し"), QStringLiteral("スケジュール一覧.csv"),
                QStringLiteral("CSV (*.csv)"), QStringLiteral("csv")};
    case ExportFormat::Calendar:
        return {QStringLiteral("iCalendar形式で書き出し"), QStringLiteral("スケジュール一覧.ics"),
                QStringLiteral("iCalendar (*.ics)"), QStringLiteral("ics")};
    case ExportFormat::Text:
        break;
    }
    return {QStringLiteral("テキスト形式で書き出し"), QStringLiteral("スケジュール一覧.txt"),
            QStringLiteral("テキスト (*.txt)"), QStringLiteral("txt")};
}

} // namespace

QString unencryptedNote() {
    return QStringLiteral("書き出したファイルは暗号化されません。"
                          "パスワードを知らない人にも読めますので、保存先に注意してください。");
}

QString formulaGuardCaption() {
    return QStringLiteral("「=」「+」「-」「@」などで始まる欄は、先頭に「'」を付けて"
                          "表計算ソフトが式として実行しないようにする");
}

std::optional<ExportChoice> askExportFile(QWidget* parent, ExportFormat format) {
    const FormatFile file = formatFile(format);
    // Qt's own dialog, which has room for the note and the character code below its fields.
    QFileDialog dialog(parent, file.title, QDir::home().filePath(file.fileName), file.filter);
    dialog.setObjectName(QStringLiteral("exportDialog"));
    // Only Qt's own dialog has a layout that widgets can be added to, so the native one is turned
    // off here.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Appends csv, ics or txt when the typed name has no suffix.
    dialog.setDefaultSuffix(file.suffix);

    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    auto* note = new QLabel(unencryptedNote(), &dialog);
    note->setObjectName(QStringLiteral("unencryptedNote"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #a00000"));
    QComboBox* encoding = nullptr;
    QCheckBox* guardFormulas = nullptr;
    // When the layout is not a grid, the CSV controls are never made, and the options below fall
    // back to UTF-8 with guarding on.
    if (grid && format == ExportFormat::Csv) {
        encoding = new QComboBox(&dialog);
        encoding->setObjectName(QStringLiteral("encoding"));
        encoding->addItems(
            {QStringLiteral("UTF-8（BOM付き）"), QStringLiteral("Shift_JIS（CP932）")});
        // The new rows go below the dialog's existing rows, and the check box spans every column
        // from 1 on.
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(QStringLiteral("文字コード："), &dialog), row, 0);
        grid->addWidget(encoding, row, 1);
        guardFormulas = new QCheckBox(formulaGuardCaption(), &dialog);
        guardFormulas->setObjectName(QStringLiteral("guardFormulas"));
        guardFormulas->setChecked(true);
        grid->addWidget(guardFormulas, row + 1, 1, 1, grid->columnCount() - 1);
    }
    // The note is parented to the dialog even when no grid takes it, so it is deleted with the
    // dialog either way.
    if (grid)
        grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    ExportChoice choice;
    choice.path = dialog.selectedFiles().constFirst();
    choice.options.format = format;
    // Index 1 is the Shift_JIS item; a missing box, as for the other formats, means UTF-8.
    choice.options.cp932 = encoding && encoding->currentIndex() == 1;
    // Without the check box, guarding stays on, which matches the box's checked default.
    choice.options.guardFormulas = !guardFormulas || guardFormulas->isChecked();
    return choice;
}

} // namespace report
