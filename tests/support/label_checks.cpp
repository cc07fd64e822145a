/*
 * Judges a widget tree by what it renders and by its font metrics. The two contrast checks grab
 * the root into an image, take the most frequent pixel colour of an area as its colour, and pass
 * pairs of colours to the design code's contrast ratio. The clipping check needs no image: it
 * compares each label's size with the size its text needs.
 */
#include "tests/support/label_checks.h"

#include "tarvelo_app_core/src/design/contrast.h"

#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace tarvelo::testing {
namespace {

QColor mostCommonColour(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    // Clipped because pixel() is only valid inside the image. An area wholly outside leaves
    // nothing to count, and the answer is then black.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int bestCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return QColor::fromRgb(best);
}

// The placeholder an empty field shows, or an empty string.
QString shownPlaceholder(const QWidget& widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(&widget))
        return line->text().isEmpty() ? line->placeholderText() : QString();
    if (const auto* text = qobject_cast<const QTextEdit*>(&widget))
        return text->document()->isEmpty() ? text->placeholderText() : QString();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&widget))
        return plain->document()->isEmpty() ? plain->placeholderText() : QString();
    return {};
}

// The text `widget` draws and its ink, or no text when it draws none.
std::pair<QString, QColor> drawnText(const QWidget& widget) {
    // A label is judged by its palette's WindowText, the fields by PlaceholderText. Any other
    // widget gets an empty text here, which makes lowContrastLabels() skip it.
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        return {label->text(), label->palette().color(QPalette::WindowText)};
    return {shownPlaceholder(widget), widget.palette().color(QPalette::PlaceholderText)};
}

} // namespace

QStringList lowContrastLabels(QWidget& root, double minimum) {
    // RGB32 has no alpha, so equal colours count as the same pixel value.
    const QImage image = root.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal scale = image.devicePixelRatio();
    QStringList low;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        const auto [text, drawnInk] = drawnText(*widget);
        if (!widget->isVisibleTo(&root) || text.trimmed().isEmpty())
            continue;
        // Only what shows: a label scrolled out of its view is not drawn in the image.
        const QRect shown = widget->visibleRegion().boundingRect();
        if (shown.isEmpty())
            continue;
        // Widget geometry is in logical pixels, the image in device pixels: at a ratio of 2, a
        // 40x16 label at (10, 5) covers 80x32 pixels from (20, 10).
        const QRect area(widget->mapTo(&root, shown.topLeft()) * scale, shown.size() * scale);
        const QColor ground = mostCommonColour(image, area);
        // Ink may be translucent, as placeholder colours often are, so it is blended over the
        // ground first; the ratio is for the colour that is seen.
        const QColor ink = app_core::design::composited(drawnInk, ground);
        const double ratio = app_core::design::contrastRatio(ink, ground);
        if (ratio < minimum)
            low << QStringLiteral("%1: %2 (%3 on %4)")
                       .arg(text.left(40))
                       .arg(ratio, 0, 'f', 2)
                       .arg(ink.name(), ground.name());
    }
    return low;
}

double controlContrast(QWidget& root, QWidget& control) {
    const QImage image = root.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal scale = image.devicePixelRatio();
    const QRect inside(control.mapTo(&root, QPoint()) * scale, control.size() * scale);
    // The ring is 4 image pixels wide whatever the scale. A 40x20 area gives a 48x28 outer box, so
    // 1344 - 800 = 544 pixels are counted, less those beyond the image's edge.
    const QRect around = inside.adjusted(-4, -4, 4, 4);
    QHash<QRgb, int> counts;
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x)
            if (image.rect().contains(x, y) && !inside.contains(x, y))
                ++counts[image.pixel(x, y)];
    QRgb ground = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > best) {
            ground = it.key();
            best = it.value();
        }
    return app_core::design::contrastRatio(mostCommonColour(image, inside),
                                           QColor::fromRgb(ground));
}

QStringList clippedLabels(QWidget& root) {
    QStringList clipped;
    for (QLabel* label : root.findChildren<QLabel*>()) {
        // Rich text is left out because text() returns its markup, and measuring the tags would
        // give a false size.
        if (!label->isVisibleTo(&root) || label->text().trimmed().isEmpty() ||
            label->textFormat() == Qt::RichText)
            continue;
        const QSize inside = label->contentsRect().size();
        const QSize needed = label->fontMetrics().size(0, label->text());
        // heightForWidth() speaks of the whole widget, so a wrapped label is compared by its full
        // height; plain text metrics know nothing of margins, so an unwrapped one is compared with
        // its contents area.
        const bool cut = label->wordWrap()
                             ? label->height() < label->heightForWidth(label->width())
                             : needed.width() > inside.width() || needed.height() > inside.height();
        if (cut)
            clipped << QStringLiteral("%1 (%2x%3)")
                           .arg(label->text().left(60))
                           .arg(label->width())
                           .arg(label->height());
    }
    return clipped;
}

} // namespace tarvelo::testing
