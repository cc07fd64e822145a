#pragma once

#include <QStringList>

namespace tarvelo::testing {

// Paragraphs of plain English prose for pages that tests and benchmarks render: sentences
// of many lengths, with and without descenders and capitals, no abbreviations.
const QStringList& proseParagraphs();

} // namespace tarvelo::testing
