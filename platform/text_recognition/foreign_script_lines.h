#pragma once

#include "platform/text_recognition/ink_line.h"
#include "platform/text_recognition/recognition_language.h"

namespace tarvelo::platform {

// Tesseract's confidence in a line below which its letters are made up: ink of a script its
// model lacks (Han, kana or Hangul under a Latin model, kana or Hangul under the Chinese one)
// reads as letters of the model's own, but never with more confidence than this; text of its
// own script reads well above it.
constexpr double madeUpLineConfidence = 0.45;

// Leaves out the lines that are not text of `script`: those read with less confidence than
// madeUpLineConfidence, and those with a letter of another script (a kana or Hangul
// character the Chinese model knows among its Han). Such a page then reads as no text.
void dropForeignScriptLines(InkLines& lines, LanguageScript script);

} // namespace tarvelo::platform
