#pragma once

#include "platform/text_recognition/ink_line.h"

namespace tarvelo::platform {

// German opens a quote low („) and closes it with the high mark that faces forward (“);
// Tesseract reads that closing mark straight or as the English closing one (”). The first
// double mark after a „ of `lines`, in their order, that is not itself a „ closes it as “,
// also on a later line.
void restoreLowOpeningQuotes(InkLines& lines);

} // namespace tarvelo::platform
