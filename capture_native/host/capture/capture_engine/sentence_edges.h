#pragma once

#include "platform/text_recognition/ink_line.h"

#include <QPointF>

namespace tarvelo::host {

// Whether recognised `lines` (pixels of one image, any order) hold the start of the sentence
// at `pointer` (same pixels): a sentence ends before the pointer, or the topmost line begins
// a paragraph (`topStartsParagraph`) without carrying on a sentence from above it.
bool holdsSentenceStart(const platform::InkLines& lines, QPointF pointer, bool topStartsParagraph);

// Whether they hold the end of that sentence: a sentence ends after the pointer.
bool holdsSentenceEnd(const platform::InkLines& lines, QPointF pointer);

// Where a learning context of whole sentences around the pointer's would reach in the text of
// `lines`: grown a sentence at a time on each side, in turn, until it is longer than 359 code
// points, never past 600. A side it reaches may hold more of it in rows not yet read.
struct ContextReach {
    bool top = false;
    bool bottom = false;
};
ContextReach contextReach(const platform::InkLines& lines, QPointF pointer);

} // namespace tarvelo::host
