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

} // namespace tarvelo::host
