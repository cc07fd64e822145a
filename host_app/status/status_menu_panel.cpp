/*
 * Lays out and paints the popup, and reports Esc and its own hiding to its owner. The constructor
 * stacks the header, a separator and one view per row, then freezes the height that results. The
 * window never deletes itself: onCancel and hidden() leave that to the owner.
 */
#include "host_app/status/status_menu_panel.h"

#include "host_app/status/menu_row_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

namespace tarvelo::host_app {
namespace {

constexpr int kWidth = 248;
constexpr qreal kCornerRadius = 10;
constexpr int kIconSide = 34;

QLabel* textLabel(const QString& text, int pixels, QFont::Weight weight, const QColor& colour,
                  QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    // Wrapping makes the label's height depend on its width, which is why the panel asks its
    // layout for a height at a given width.
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

StatusMenuPanel::StatusMenuPanel(const Header& header, const QList<StatusMenuRow>& rows,
                                 const StatusMenuPalette& palette)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint)
    , _palette(palette) {
    setWindowTitle(QStringLiteral("Tarvelo Menu"));
    setAttribute(Qt::WA_NoMouseReplay);
    setFixedWidth(kWidth);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(6, 6, 6, 6);
    stack->setSpacing(0);
    stack->addWidget(buildHeader(header));
    // This separator is there even when the list is empty, so the rows need not begin with one.
    stack->addWidget(new MenuDividerView(palette, this));
    for (const StatusMenuRow& row : rows) {
        if (row.separator)
            stack->addWidget(new MenuDividerView(palette, this));
        else
            stack->addWidget(new MenuRowView(row.title, row.shortcut, row.action, palette, this));
    }
    // The width is fixed; wrapped header text decides the height.
    setFixedHeight(stack->hasHeightForWidth() ? stack->heightForWidth(kWidth)
                                              : stack->sizeHint().height());
}

// The texts get what the fixed parts leave of the panel's 248 pixels: less 12 and 20 for margins,
// 34 for the icon and 9 for the gap, that is 173.
QWidget* StatusMenuPanel::buildHeader(const Header& header) {
    auto* view = new QWidget(this);
    auto* row = new QHBoxLayout(view);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(9);
    row->setAlignment(Qt::AlignTop);

    auto* icon = new QLabel(view);
    icon->setFixedSize(kIconSide, kIconSide);
    icon->setAlignment(Qt::AlignCenter);
    // The pixel ratio asks for a sharper pixmap on dense screens: at a ratio of 2, up to 68 x 68
    // pixels shown at 34 x 34.
    icon->setPixmap(header.appIcon.pixmap(QSize(kIconSide, kIconSide), devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(textLabel(header.title, 12, QFont::Medium, _palette.ink2, view));
    texts->addWidget(textLabel(header.hint, 11, QFont::Normal, _palette.ink3, view));
    row->addLayout(texts, 1);
    return view;
}

void StatusMenuPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (onCancel)
            onCancel();
        // Esc stops here even when onCancel is empty. Passed on, it would reach QWidget's own
        // handling, which closes a popup on Esc without asking the owner.
        return;
    }
    QWidget::keyPressEvent(event);
}

void StatusMenuPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Receivers run inside this event handler, so one that disposes of the panel has to defer the
    // deletion.
    Q_EMIT hidden();
}

void StatusMenuPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // No blur behind windows without a compositor: the wash is painted opaque.
    QColor wash = _palette.tint;
    wash.setAlpha(255);
    // The inset by half a pixel keeps the whole 1-pixel border inside the window.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(_palette.border, 1));
    painter.setBrush(wash);
    painter.drawRoundedRect(frame, kCornerRadius, kCornerRadius);
}

void StatusMenuPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    // The mask is cut from the current size, so it has to be made again at each resize. It takes
    // whole pixels only and removes the corners from the window's shape; the smooth edge comes
    // from paintEvent(), which uses the same radius.
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

} // namespace tarvelo::host_app
