#pragma once

#include <QColor>

class QScrollArea;
class QWidget;

namespace tarvelo::word_book {

// Lays `page` out as the Word Book's pages are: `header` on top, under it a scroll area
// holding `column` centred with 24 px either side. Answers the scroll area.
QScrollArea* layOutScrollingPage(QWidget* page, QWidget* header, QWidget* column);

// Gives the scroll area and the page inside it the `background` colour.
void paintScrollBackground(QScrollArea* scroll, const QColor& background);

} // namespace tarvelo::word_book
