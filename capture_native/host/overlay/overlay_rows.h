#pragma once

#include "capture_native/host/overlay/overlay_colours.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <functional>

class QLayout;

namespace tarvelo::host {

// A label that shows its text as written, never as HTML, in `ink` of `colours`.
QLabel* makePlainLabel(const QString& text, const QFont& font, OverlayColours& colours,
                       PaletteRole ink, bool wrap = false, bool selectable = true);

// Removes and deletes every item of `layout`.
void clearLayout(QLayout* layout);

// The card's small spinning indicator.
class OverlaySpinner : public QWidget {
    Q_OBJECT
public:
    explicit OverlaySpinner(QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QSize sizeHint() const override { return {14, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _color;
    QTimer _tick;
    int _angle = 0;
};

// A dot in `accent`, a wrapping note and, when `onRetry` is set, a Retry button.
QWidget* makeNoticeRow(const QString& text, OverlayColours& colours,
                       std::function<void()> onRetry = {});
// A spinner and a one-line label.
QWidget* makeLoadingRow(const QString& text, OverlayColours& colours);

} // namespace tarvelo::host
