/*
 * Keeps a page's background and palette copy in step with the application and routes the close
 * keys to the subclass. A close key passes through twice: `event` claims it from the shortcuts,
 * then `keyPressEvent` acts on it.
 */
#include "tarvelo/src/word_book/nested_page.h"

#include "tarvelo/src/surface_hosts/close_keys.h"
#include "tarvelo/src/surface_hosts/palette_watch.h"

#include <QKeyEvent>

namespace tarvelo::word_book {

using app_core::design::OnboardingPalette;

NestedPage::NestedPage(QWidget* parent)
    : QWidget(parent)
    , _palette(PaletteWatch::live().palette()) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    // `paletteChanged` is not called from here, as a virtual call would not reach the subclass
    // yet; subclasses style themselves at first.
    applyBackground();
    connect(&PaletteWatch::live(), &app_core::design::LivePalette::changed, this, [this] {
        _palette = PaletteWatch::live().palette();
        applyBackground();
        paletteChanged();
    });
}

void NestedPage::applyBackground() {
    QPalette colors = QWidget::palette();
    colors.setColor(QPalette::Window, _palette.background);
    setPalette(colors);
}

bool NestedPage::event(QEvent* event) {
    // Accepting the override makes Qt deliver the key as an ordinary key press instead of
    // triggering a shortcut.
    if (event->type() == QEvent::ShortcutOverride && isCloseKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void NestedPage::keyPressEvent(QKeyEvent* event) {
    if (isCloseKey(*event)) {
        event->accept();
        closeKeyPressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NestedPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

} // namespace tarvelo::word_book
