/*
 * Builds the overlay's fonts and escapes its tool tips.
 */
#include "capture_native/host/overlay/overlay_fonts.h"

#include <QApplication>

namespace tarvelo::host {

QFont overlaySystemFont(int pixelSize, QFont::Weight weight) {
    // Starting from the application's font keeps the user's chosen family; size and weight are
    // then replaced.
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont overlaySerifFont(int pixelSize, QFont::Weight weight, bool italic) {
    QFont font(QStringLiteral("serif"));
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

QString plainToolTip(const QString& text) {
    // The wrapper settles the format as rich text and the escaping keeps markup characters
    // literal. Empty text stays empty, so no blank tip appears.
    return text.isEmpty() ? QString()
                          : QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

} // namespace tarvelo::host
