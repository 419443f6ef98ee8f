#pragma once

#include "EntryExport.h"

#include <QString>
#include <optional>

class QWidget;

namespace report {

struct ExportChoice {
    QString path;
    ExportOptions options;
};

// The save dialog of an export: asks where the file goes, says that the file will not be
// encrypted, and for CSV offers the character code. Nothing when the user cancels.
std::optional<ExportChoice> askExportFile(QWidget* parent, ExportFormat format);

// What the export writes about itself in the dialog, for every format.
QString unencryptedNote();

} // namespace report
