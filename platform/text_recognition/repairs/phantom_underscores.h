#pragma once

#include "platform/text_recognition/ink_line.h"
#include "platform/text_recognition/line_pixels.h"

namespace tarvelo::platform {

// Tesseract reads an underscore into some wide word spaces of justified text ("a_ position")
// where the image has no ink. An "_" whose box holds none is dropped.
void dropPhantomUnderscores(InkLine& line, const LinePixels& ink);

} // namespace tarvelo::platform
