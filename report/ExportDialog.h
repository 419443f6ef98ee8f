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
// encrypted, and for CSV offers the character code and the choice between texts guarded
// against being run as spreadsheet formulas (the default) and texts exactly as stored.
// Nothing when the user cancels.
std::optional<ExportChoice> askExportFile(QWidget* parent, ExportFormat format);

// What the export writes about itself in the dialog, for every format.
QString unencryptedNote();
// The caption of the CSV choice that guards texts against being run as formulas.
QString formulaGuardCaption();

} // namespace report
