/*
 * Builds the small parts the overlay cards are put together from: plain labels, a notice row with
 * an optional retry button and a loading row with a turning spinner, along with a way to empty a
 * layout. Labels and rows are returned without a parent, so the caller has to put them into a
 * layout or widget that takes them over. Colours are handed to `colours` as a role or a painting
 * function, and that object has to outlive the widgets.
 */
#include "capture_native/host/overlay/overlay_rows.h"

#include "capture_native/host/overlay/overlay_chrome_button.h"
#include "capture_native/host/overlay/overlay_fonts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tarvelo::host {

QLabel* makePlainLabel(const QString& text, const QFont& font, OverlayColours& colours,
                       PaletteRole ink, bool wrap, bool selectable) {
    auto* label = new QLabel;
    // Set before the text: by default QLabel detects rich text, and a string containing tags would
    // be rendered instead of shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(wrap);
    colours.ink(label, ink);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (wrap) {
        // setSizePolicy() replaces the whole policy, including the height-for-width flag a wrapped
        // label needs for its height to follow its width, so the flag is set on the new one.
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        label->setSizePolicy(policy);
    }
    return label;
}

void clearLayout(QLayout* layout) {
    // takeAt() shortens the layout and passes the item to the caller, so index 0 is the next item
    // each time and null ends the loop.
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Later: the row may hold the button whose click is being handled.
        if (QWidget* widget = item->widget()) {
            // Hidden and detached right away, so the old row is gone from the screen although its
            // deletion waits for the event loop.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout* inner = item->layout())
            clearLayout(inner);
        // For a widget this frees only the layout's wrapper. For a nested layout the item is that
        // layout itself, already emptied by the recursion.
        delete item;
    }
}

OverlaySpinner::OverlaySpinner(QWidget* parent)
    : QWidget(parent) {
    setFixedSize(sizeHint());
    // 30 degrees every 80 ms makes 12 steps, or 960 ms, a turn; the modulo takes 330 back to 0.
    connect(&_tick, &QTimer::timeout, this, [this] {
        _angle = (_angle + 30) % 360;
        update();
    });
    _tick.start(80);
}

void OverlaySpinner::setColor(const QColor& color) {
    _color = color;
    update();
}

void OverlaySpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(_color, 2, Qt::SolidLine, Qt::RoundCap));
    // drawArc() counts in sixteenths of a degree, counter-clockwise, so the minus sign makes the
    // spinner turn clockwise: an angle of 30 starts at -480. The arc spans three quarters of the
    // circle, and the inset of 2 keeps the pen inside the widget.
    painter.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -_angle * 16, 270 * 16);
}

QWidget* makeNoticeRow(const QString& text, OverlayColours& colours,
                       std::function<void()> onRetry) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* dotColumn = new QWidget;
    dotColumn->setFixedWidth(6);
    auto* dotLayout = new QVBoxLayout(dotColumn);
    // The dot is pushed down 6 pixels to sit beside the first line of the note, however many lines
    // follow.
    dotLayout->setContentsMargins(0, 6, 0, 0);
    auto* dot = new QWidget;
    dot->setFixedSize(6, 6);
    colours.paint(dot, [](QWidget& target, const OverlayPalette& palette) {
        target.setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;")
                                 .arg(palette.accent.name(QColor::HexArgb)));
    });
    dotLayout->addWidget(dot);
    dotLayout->addStretch();
    layout->addWidget(dotColumn, 0, Qt::AlignTop);
    QLabel* note = makePlainLabel(text, overlaySystemFont(13, QFont::Normal), colours,
                                  &OverlayPalette::ink2, true);
    // No alignment here: an aligned label would not grow to its wrapped height.
    layout->addWidget(note, 1);
    // An empty function means there is nothing to retry, and the row gets no button.
    if (onRetry) {
        auto* retry = new OverlayChromeButton;
        retry->setObjectName(QStringLiteral("retry"));
        retry->setPadding(4, 0);
        retry->setBorder(0, Qt::transparent);
        colours.paint(retry, [](OverlayChromeButton& button, const OverlayPalette& palette) {
            button.setTitleRuns(
                {{QStringLiteral("Retry"), overlaySystemFont(13, QFont::DemiBold), palette.ink}});
        });
        retry->setAccessibleName(QStringLiteral("Retry"));
        // The handler is moved into a connection that lives as long as the button. It may clear
        // the row it was clicked in, since clearLayout() defers the deletion.
        QObject::connect(retry, &QAbstractButton::clicked, retry, std::move(onRetry));
        layout->addWidget(retry, 0, Qt::AlignTop);
    }
    return row;
}

QWidget* makeLoadingRow(const QString& text, OverlayColours& colours) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* spinner = colours.paint(new OverlaySpinner,
                                  [](OverlaySpinner& target, const OverlayPalette& palette) {
                                      target.setColor(palette.ink2);
                                  });
    layout->addWidget(spinner, 0, Qt::AlignVCenter);
    // This label does not wrap, so unlike the note in makeNoticeRow() it can be aligned without
    // losing height.
    layout->addWidget(makePlainLabel(text, overlaySystemFont(13, QFont::Normal), colours,
                                     &OverlayPalette::ink2, false, false),
                      1, Qt::AlignVCenter);
    return row;
}

} // namespace tarvelo::host
