#pragma once

#include <QPoint>
#include <QtGlobal>

namespace tarvelo::word_book {

// The measures the Word Book's cards and lists share.
inline constexpr QPoint kCardShadow{4, 5};
inline constexpr qreal kCardRadius = 11;
inline constexpr int kListMaxWidth = 900;

} // namespace tarvelo::word_book
