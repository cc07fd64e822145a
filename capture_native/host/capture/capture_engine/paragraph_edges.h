#pragma once

#include "capture_native/host/capture/capture_engine/text_rows.h"
#include "platform/text_recognition/ink_line.h"

#include <optional>
#include <vector>

namespace tarvelo::host {

// The rows of a block of text, top to bottom, where the page's measures start its paragraphs.
struct BlockRows {
    const std::vector<TextRow>& rows;
    const std::vector<bool>& startsParagraph;
};

// Rows [first, last] of a block: the pointer's paragraph as far as its text confirms the
// page's measures. A row that starts a paragraph by the page's measures starts one where its
// text plainly starts a sentence (its first letter is a capital): the sentence before it ended
// there, even where its full stop was not read.
struct ParagraphEdges {
    std::optional<size_t> start; // the row that starts the pointer's paragraph, once read
    std::optional<size_t> next;  // the row that starts the paragraph after it, once read
};

// Of the rows [top, bottom] of `block`, read as `lines` (pixels of the block's image), the
// confirmed edges of the paragraph of row `pointerRow` (top <= pointerRow <= bottom), the
// pointer at column `pointerX`. A row's text is read where it lies beside the pointer's
// words: a side bar's entry at the start of a line is not where its text starts.
ParagraphEdges paragraphEdges(const platform::InkLines& lines, const BlockRows& block, size_t top,
                              size_t bottom, size_t pointerRow, double pointerX);

// The lines that lie in rows [first, last] of `block`.
platform::InkLines linesWithin(const platform::InkLines& lines, const BlockRows& block,
                               size_t first, size_t last);

} // namespace tarvelo::host
