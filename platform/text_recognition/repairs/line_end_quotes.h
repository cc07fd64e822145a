#pragma once

#include "platform/text_recognition/ink_line.h"

#include <QImage>

namespace tarvelo::platform {

// Tesseract drops some closing quote marks that end a line ("…a careful one." for "…a careful
// one.”"), above all on a line read alone. High, short ink just after the line's last symbol,
// with nothing after it, is put back as the mark: double where it shows two strokes. It is
// read as a straight mark; its shape tells later whether it is curly. `grey` is the image the
// line was found in.
void restoreLineEndQuote(InkLine& line, const QImage& grey);

} // namespace tarvelo::platform
