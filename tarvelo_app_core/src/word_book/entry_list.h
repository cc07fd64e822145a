#pragma once

#include "tarvelo_app_core/src/word_book/word_book_entry.h"

#include <functional>
#include <memory>

namespace tarvelo::app_core {

// Word Book rows read by position, so that a screen asks only for the rows it shows; the
// rows behind it may come from the store a page at a time. Valid until its owner changes.
class EntryList {
public:
    using Entry = std::shared_ptr<const WordBookEntry>;
    using Size = std::function<int()>;
    using At = std::function<Entry(int index)>;

    EntryList(Size size, At at)
        : _size(std::move(size))
        , _at(std::move(at)) {}

    int size() const { return _size(); }
    bool empty() const { return size() == 0; }
    // 0 <= index < size(); null when the row could not be read.
    Entry at(int index) const { return _at(index); }

private:
    Size _size;
    At _at;
};

} // namespace tarvelo::app_core
