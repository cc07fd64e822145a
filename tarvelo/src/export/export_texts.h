#pragma once

#include "tarvelo/src/export/export_flow.h"

#include <QString>

namespace tarvelo::exporting {

// The export dialog's texts that depend on the number of words and the format.

// "Export your 3 saved words and phrases to use elsewhere. …"
QString exportLead(int count);
// "Export deck" or "Export CSV".
QString exportActionLabel(ExportFormat format);
// What was saved, where it went and how to use it; that the file manager shows it only
// when it did.
QString exportDoneText(ExportFormat format, int count, bool revealed);
// The file chip's second line: "3 cards · Anki deck", "3 words and phrases · CSV".
QString exportFileKind(ExportFormat format, int count);

} // namespace tarvelo::exporting
