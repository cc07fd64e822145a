/*
 * Builds a page from a header that stays put and a scroll area below it, which the caller keeps to
 * pass to paintScrollBackground.
 */
#include "tarvelo/src/word_book/page_scroll.h"

#include <QHBoxLayout>
#include <QPalette>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tarvelo::word_book {

QScrollArea* layOutScrollingPage(QWidget* page, QWidget* header, QWidget* column) {
    auto* content = new QWidget;
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(24, 0, 24, 0);
    // The 1:100:1 stretches give the column nearly all the width until it reaches its maximum; the
    // sides then split the rest evenly.
    centring->addStretch(1);
    centring->addWidget(column, 100);
    centring->addStretch(1);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(scroll, 1);
    return scroll;
}

void paintScrollBackground(QScrollArea* scroll, const QColor& background) {
    QPalette palette = scroll->palette();
    palette.setColor(QPalette::Window, background);
    scroll->setPalette(palette);
    // QScrollArea makes its widget fill its own background, so the content needs the colour too.
    scroll->widget()->setPalette(palette);
}

} // namespace tarvelo::word_book
