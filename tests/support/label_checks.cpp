#include "tests/support/label_checks.h"

#include "tarvelo_app_core/src/design/contrast.h"

#include <QHash>
#include <QImage>
#include <QLabel>
#include <QWidget>

namespace tarvelo::testing {
namespace {

QColor mostCommonColour(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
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

} // namespace

QStringList lowContrastLabels(QWidget& root, double minimum) {
    const QImage image = root.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal scale = image.devicePixelRatio();
    QStringList low;
    for (QLabel* label : root.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&root) || label->text().trimmed().isEmpty())
            continue;
        // Only what shows: a label scrolled out of its view is not drawn in the image.
        const QRect shown = label->visibleRegion().boundingRect();
        if (shown.isEmpty())
            continue;
        const QRect area(label->mapTo(&root, shown.topLeft()) * scale, shown.size() * scale);
        const QColor ground = mostCommonColour(image, area);
        const QColor ink = label->palette().color(QPalette::WindowText);
        const double ratio = app_core::design::contrastRatio(ink, ground);
        if (ratio < minimum)
            low << QStringLiteral("%1: %2 (%3 on %4)")
                       .arg(label->text().left(40))
                       .arg(ratio, 0, 'f', 2)
                       .arg(ink.name(), ground.name());
    }
    return low;
}

QStringList clippedLabels(QWidget& root) {
    QStringList clipped;
    for (QLabel* label : root.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&root) || label->text().trimmed().isEmpty() ||
            label->textFormat() == Qt::RichText)
            continue;
        const QSize inside = label->contentsRect().size();
        const QSize needed = label->fontMetrics().size(0, label->text());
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
