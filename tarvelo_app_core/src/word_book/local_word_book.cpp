/*
 * Defines the abstract word book's virtual destructor out of line.
 */
#include "tarvelo_app_core/src/word_book/local_word_book.h"

namespace tarvelo::app_core {

LocalWordBook::~LocalWordBook() = default;

} // namespace tarvelo::app_core
