#pragma once

#include "tarvelo_app_core/src/design/palette.h"

#include <QWidget>

namespace tarvelo::word_book {

// A page pushed inside the Word Book surface. It takes the focus when it shows, follows the
// application palette, and gets Escape and Ctrl+W (through closeKeyPressed) before the
// window's own Ctrl+W action could hide the window. Main thread.
class NestedPage : public QWidget {
    Q_OBJECT
protected:
    explicit NestedPage(QWidget* parent = nullptr);

    // Escape or Ctrl+W reached the page; the key is consumed.
    virtual void closeKeyPressed() = 0;
    // The application’s appearance changed; `chromePalette()` holds the new set.
    virtual void paletteChanged() = 0;

    const app_core::design::OnboardingPalette& chromePalette() const { return _palette; }

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyBackground();

    app_core::design::OnboardingPalette _palette;
};

} // namespace tarvelo::word_book
