#pragma once

#include <QList>
#include <utility>

namespace tarvelo::capture_core {

// A stable merge sort that needs nothing of `before` but an answer: it stays well defined
// (terminates, keeps every element once) for comparisons that are not a strict weak
// ordering, such as the reading order near its tolerance or boxes holding NaN, where
// std::sort and std::stable_sort have undefined behaviour. An element moves ahead of an
// earlier one only when before(later, earlier) holds.
template <typename T, typename Before> void stableSortBy(QList<T>& items, Before before) {
    const qsizetype n = items.size();
    if (n < 2)
        return;
    QList<T> buffer(n);
    QList<T>* from = &items;
    QList<T>* to = &buffer;
    for (qsizetype width = 1; width < n; width *= 2) {
        for (qsizetype left = 0; left < n; left += 2 * width) {
            const qsizetype mid = std::min(left + width, n);
            const qsizetype right = std::min(left + 2 * width, n);
            qsizetype i = left;
            qsizetype j = mid;
            qsizetype k = left;
            while (i < mid && j < right) {
                if (before((*from)[j], (*from)[i]))
                    (*to)[k++] = (*from)[j++];
                else
                    (*to)[k++] = (*from)[i++];
            }
            while (i < mid)
                (*to)[k++] = (*from)[i++];
            while (j < right)
                (*to)[k++] = (*from)[j++];
        }
        std::swap(from, to);
    }
    if (from != &items)
        items = std::move(*from);
}

} // namespace tarvelo::capture_core
