/*
 * Builds the export of an account's words in two steps. exportRows gathers flat rows from the
 * words and contexts tables and needs a transaction; exportCsv then works on those rows alone and
 * passes each of their fields through csvCell.
 */
#include "backend/words/src/export_rows.h"

#include "backend/words/src/word_rows.h"

namespace tarvelo::backend::words {

std::vector<api::ExportRow> exportRows(storage::Transaction& tx, const std::string& accountId,
                                       const DefinitionLookup& definitionFor) {
    std::vector<api::ExportRow> rows;
    for (const storage::Row& wordRow :
         tx.query("SELECT * FROM words WHERE account_id = ? AND deleted_at IS NULL"
                  " ORDER BY created_at, id",
                  {accountId})) {
        const api::Word word = word_rows::fromRow(wordRow);
        api::ExportRow base;
        base.word = word.surfaceUnit;
        base.targetLanguage = word.targetLanguage;
        // Calling an empty std::function would throw, so a missing lookup gives an empty
        // definition. It is asked once per word, and the answer is repeated on each row of that
        // word.
        base.definition = QString::fromStdString(definitionFor ? definitionFor(word) : "");
        const storage::Rows contexts =
            tx.query("SELECT context_text, context_language FROM contexts WHERE word_id = ?"
                     " ORDER BY created_at, id",
                     {word.id.toStdString()});
        // Without this row a word that has no saved sentence would be missing from the export.
        if (contexts.empty())
            rows.push_back(base);
        for (const storage::Row& context : contexts) {
            api::ExportRow row = base;
            row.context = QString::fromStdString(context.text("context_text"));
            row.contextLanguage =
                QString::fromStdString(context.optionalText("context_language").value_or(""));
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::string csvCell(const std::string& text) {
    std::string cell = text;
    // The prefix goes in before the test for quoting, so =A1,B1 becomes '=A1,B1 and is then quoted
    // as a whole because of its comma.
    if (!cell.empty() && (cell[0] == '=' || cell[0] == '+' || cell[0] == '-' || cell[0] == '@'))
        cell.insert(cell.begin(), '\'');
    if (cell.find_first_of(",\"\r\n") == std::string::npos)
        return cell;
    std::string quoted = "\"";
    // A quote inside a quoted cell is doubled, so 5" becomes "5""" with its outer quotes.
    for (const char c : cell) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string exportCsv(const std::vector<api::ExportRow>& rows, bool attribution) {
    std::string csv = "word,context,context_language,definition,target_language\r\n";
    for (const api::ExportRow& row : rows) {
        csv += csvCell(row.word.toStdString()) + "," + csvCell(row.context.toStdString()) + "," +
               csvCell(row.contextLanguage.toStdString()) + "," +
               csvCell(row.definition.toStdString()) + "," +
               csvCell(row.targetLanguage.toStdString()) + "\r\n";
    }
    // The four commas give the closing line the same five columns as the header.
    if (attribution && !rows.empty())
        csv += "Exported from Tarvelo,,,,\r\n";
    return csv;
}

} // namespace tarvelo::backend::words
