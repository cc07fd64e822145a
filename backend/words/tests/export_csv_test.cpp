/*
 * Checks the export at two levels: single cells through csvCell, then whole files through
 * exportCsv, where header, rows and closing line are compared byte for byte, line endings
 * included.
 */
#include "backend/words/src/export_rows.h"

#include <gtest/gtest.h>

namespace tarvelo::backend::words {
namespace {

TEST(ExportCsvTest, CellsAreQuotedAndFormulasDefused) {
    struct Case {
        const char* text;
        const char* cell;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"=SUM(A1:A2)", "'=SUM(A1:A2)"},
        {"+1", "'+1"},
        {"-2", "'-2"},
        {"@cmd", "'@cmd"},
        {"a=b", "a=b"},
        {"a, b", "\"a, b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"=\"x\",y", "\"'=\"\"x\"\",y\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(csvCell(c.text), c.cell);
    }
}

TEST(ExportCsvTest, AttributionClosesOnlyAnExportWithRows) {
    const std::string header = "word,context,context_language,definition,target_language\r\n";
    EXPECT_EQ(exportCsv({}, true), header);
    api::ExportRow row{QStringLiteral("w"), QStringLiteral("c"), QStringLiteral("en"), QString(),
                       QStringLiteral("en")};
    // The empty definition leaves nothing between its two commas, and the attribution takes the
    // first of five cells, so the closing line carries four commas like the header.
    EXPECT_EQ(exportCsv({row}, true), header + "w,c,en,,en\r\nExported from Tarvelo,,,,\r\n");
    EXPECT_EQ(exportCsv({row}, false), header + "w,c,en,,en\r\n");
}

} // namespace
} // namespace tarvelo::backend::words
