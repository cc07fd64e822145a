#include "tarvelo/src/export/csv_records.h"

namespace tarvelo::exporting {

bool csvHasDataRecords(const QString& text) {
    int records = 0;
    bool quoted = false;
    bool blank = true;
    const auto endRecord = [&] {
        if (!blank)
            ++records;
        blank = true;
    };
    for (const QChar ch : text) {
        if (ch == u'"') {
            // A doubled quote inside a quoted field toggles twice and stays quoted.
            quoted = !quoted;
            blank = false;
        } else if (!quoted && (ch == u'\n' || ch == u'\r')) {
            endRecord();
        } else if (!ch.isSpace()) {
            blank = false;
        }
        if (records >= 2)
            return true;
    }
    endRecord();
    return records >= 2;
}

} // namespace tarvelo::exporting
