#pragma once

#include <QByteArrayView>
#include <QVariantMap>
#include <optional>

namespace tarvelo::host {

// One journal line as the channel carries it.
struct JournalLine {
    qint64 seq = 0;
    // The entry's known keys with their values: text as QString, integers as qint64, other
    // numbers as double, booleans, null as an invalid QVariant.
    QVariantMap entry;
};

// Reads one line of the journal without building a tree of it: a JSON object with an
// integer "seq" whose known keys hold single values. Anything else (a torn line, a value
// of a known key that is a list or an object, a seq beyond 64 signed bits) answers nothing.
// Keys the journal does not write are dropped, however deeply they nest. Any thread.
std::optional<JournalLine> readJournalLine(QByteArrayView line);

} // namespace tarvelo::host
