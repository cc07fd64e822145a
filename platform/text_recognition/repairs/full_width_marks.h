#pragma once

#include "platform/text_recognition/ink_line.h"

namespace tarvelo::platform {

// Tesseract's Chinese model reads the full-width "！", "？", "：", "；", "（" and "）" of Han
// text as their ASCII forms, which end no sentence where no space follows them. Such a mark
// right after a Han character or a kana, or an opening bracket right before one, is its
// full-width form again.
void restoreFullWidthMarks(InkLine& line);

} // namespace tarvelo::platform
