/*
 * Builds the export dialog's texts from the word count, the format and whether the file was
 * revealed. The counted phrases come from two helpers shared by the done text and the file chip,
 * so both word the same export alike. Only a count of exactly 1 is singular; 0 reads "0 cards".
 */
#include "tarvelo/src/export/export_texts.h"

namespace tarvelo::exporting {
namespace {

QString cards(int count) {
    return count == 1 ? QStringLiteral("1 card") : QStringLiteral("%1 cards").arg(count);
}

QString csvItems(int count) {
    return count == 1 ? QStringLiteral("1 word and phrase")
                      : QStringLiteral("%1 words and phrases").arg(count);
}

} // namespace

QString exportLead(int count) {
    if (count == 1)
        return QStringLiteral("Export your 1 saved word or phrase to use elsewhere. Your saved "
                              "data is never changed.");
    return QStringLiteral("Export your %1 saved words and phrases to use elsewhere. Your saved "
                          "data is never changed.")
        .arg(count);
}

// Only anki is tested for, here and in the functions below, so a format added to the enum would
// get the CSV wording until it has its own branch.
QString exportActionLabel(ExportFormat format) {
    return format == ExportFormat::anki ? QStringLiteral("Export deck")
                                        : QStringLiteral("Export CSV");
}

QString exportDoneText(ExportFormat format, int count, bool revealed) {
    const QString shown = revealed ? QStringLiteral("Revealed in the file manager.")
                                   : QStringLiteral("The file manager couldn’t be opened — it’s "
                                                    "in the folder you chose.");
    // Both values go into one arg() call, which fills %1 and %2 in a single pass, so inserted text
    // is never searched for markers. Three words give "3 cards saved as an Anki deck …".
    if (format == ExportFormat::anki)
        return QStringLiteral("%1 saved as an Anki deck — double-click it to import, or use File "
                              "→ Import in Anki. %2")
            .arg(cards(count), shown);
    return QStringLiteral("%1 saved as CSV — open it in a spreadsheet, or import it into Anki. %2")
        .arg(csvItems(count), shown);
}

QString exportFileKind(ExportFormat format, int count) {
    return format == ExportFormat::anki ? cards(count) + QStringLiteral(" · Anki deck")
                                        : csvItems(count) + QStringLiteral(" · CSV");
}

} // namespace tarvelo::exporting
