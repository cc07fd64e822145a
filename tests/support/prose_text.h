#pragma once

#include <QStringList>

namespace tarvelo::testing {

// Paragraphs of plain English prose for pages that tests and benchmarks render: sentences
// of many lengths, with and without descenders and capitals, no abbreviations.
const QStringList& proseParagraphs();

// Paragraphs of English prose set with typographic punctuation: apostrophes, quote marks,
// em and en dashes.
const QStringList& typographicProseParagraphs();

} // namespace tarvelo::testing
