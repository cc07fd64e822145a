/*
 * Measures and paints the overlay's buttons by hand. A chrome button takes the size of its title
 * runs from one helper for both its size hint and its painting, so the two agree. The save and
 * language buttons keep a copy of the palette and rebuild their runs from it when state or colours
 * change. The pill paints itself and reports a click straight from the mouse press. Setters here
 * that can change the size call updateGeometry() besides update(), so that a layout asks for the
 * new hint.
 */
#include "capture_native/host/overlay/overlay_chrome_button.h"

#include "capture_native/host/overlay/overlay_fonts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tarvelo::host {
namespace {

// Widths add up while the height is that of the tallest run. An empty list gives 0 x 0, which
// leaves a button with its padding alone.
QSizeF runsSize(const QList<TitleRun>& runs) {
    double width = 0;
    double height = 0;
    for (const TitleRun& run : runs) {
        const QFontMetricsF metrics(run.font);
        width += metrics.horizontalAdvance(run.text);
        height = std::max(height, metrics.height());
    }
    return {width, height};
}

} // namespace

OverlayChromeButton::OverlayChromeButton(QWidget* parent)
    : QAbstractButton(parent) {
    // The plain button takes no focus from a click or from Tab. The save and language buttons
    // override this with TabFocus: the keyboard reaches them, but a click leaves the focus where
    // it was.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void OverlayChromeButton::setPadding(double hPad, double vPad) {
    _hPad = hPad;
    _vPad = vPad;
    updateGeometry();
    update();
}

// The border is not part of sizeHint(), so a repaint is enough and the layout is left alone.
void OverlayChromeButton::setBorder(double width, const QColor& color) {
    _borderWidth = width;
    _borderColor = color;
    update();
}

void OverlayChromeButton::setTitleRuns(const QList<TitleRun>& runs, Qt::Alignment alignment) {
    _runs = runs;
    _alignment = alignment;
    // Painting uses the runs; the joined text goes to the base class, where accessibility reads a
    // button's name.
    setText(titleText());
    updateGeometry();
    update();
}

QString OverlayChromeButton::titleText() const {
    QString text;
    for (const TitleRun& run : _runs)
        text += run.text;
    return text;
}

QSize OverlayChromeButton::sizeHint() const {
    const QSizeF title = runsSize(_runs);
    // Rounded up so that a fraction of a pixel is not cut off: a title 40.2 wide with a padding of
    // 10 needs 60.2 and gets 61.
    return QSize(int(std::ceil(title.width() + 2 * _hPad)),
                 int(std::ceil(title.height() + 2 * _vPad)));
}

void OverlayChromeButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen draws centred on its path, so half a pixel of inset keeps a line of width 1 inside the
    // widget and on whole pixels.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The width has to be tested: a pen of width 0 would still draw a line one pixel wide.
    if (_borderWidth > 0 && _borderColor.alpha() > 0) {
        painter.setPen(QPen(_borderColor, _borderWidth));
        painter.drawRoundedRect(bounds, _corner, _corner);
    }
    if (hasFocus()) {
        QColor ring = palette().color(QPalette::Highlight);
        ring.setAlphaF(0.7f);
        painter.setPen(QPen(ring, 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), _corner, _corner);
    }
    const QSizeF title = runsSize(_runs);
    // Anything but left alignment is centred; the title may then start left of the padding if the
    // button is narrower than its hint.
    double x = _alignment & Qt::AlignLeft ? _hPad : (width() - title.width()) / 2;
    double ascent = 0;
    for (const TitleRun& run : _runs)
        ascent = std::max(ascent, QFontMetricsF(run.font).ascent());
    // The runs share one baseline, set by the largest ascent, so fonts of different sizes line up.
    // With a height of 30, a title 16 high and an ascent of 12 it lies at 7 + 12 = 19; an offset
    // of 0.5 lifts a run to 18.5.
    const double baseline = (height() - title.height()) / 2 + ascent;
    for (const TitleRun& run : _runs) {
        painter.setFont(run.font);
        painter.setPen(run.color);
        painter.drawText(QPointF(x, baseline - run.baselineOffset), run.text);
        x += QFontMetricsF(run.font).horizontalAdvance(run.text);
    }
}

OverlaySaveButton::OverlaySaveButton(QWidget* parent)
    : OverlayChromeButton(parent) {
    setFocusPolicy(Qt::TabFocus);
}

void OverlaySaveButton::applyPalette(const OverlayPalette& palette) {
    _colors = palette;
    setPadding(14, 7);
    setCorner(8);
    restyle();
}

void OverlaySaveButton::setButtonEnabled(bool enabled) {
    // Has to precede restyle(), which reads isEnabled() to choose the colours.
    setEnabled(enabled);
    restyle();
}

// setSaved() merely stores its flag, so a new saved state shows after the next call of this
// method, directly or through setButtonEnabled().
void OverlaySaveButton::restyle() {
    if (!_colors)
        return;
    const OverlayPalette& p = *_colors;
    const bool enabled = isEnabled();
    setBorder(1, enabled ? p.saveEdge : p.divider);
    const QColor main = enabled ? p.ink : p.ink3;
    const QColor secondary = enabled ? p.ink2 : p.ink3;
    if (_saved)
        setTitleRuns({{QStringLiteral("●"), overlaySystemFont(9, QFont::Black), p.accent, 0.5},
                      {QStringLiteral("  Saved"), overlaySystemFont(13, QFont::DemiBold), main}});
    else
        setTitleRuns({{QStringLiteral("Save"), overlaySystemFont(13, QFont::DemiBold), main},
                      {QStringLiteral("   ⏎"), overlaySystemFont(11, QFont::Normal), secondary}});
}

OverlayLanguageButton::OverlayLanguageButton(QWidget* parent)
    : OverlayChromeButton(parent) {
    setFocusPolicy(Qt::TabFocus);
    setPadding(9, 4);
    setCorner(7);
}

void OverlayLanguageButton::applyPalette(const OverlayPalette& palette) {
    _colors = palette;
    // Setting the stored title again rebuilds the runs in the new colours, and brings up a title
    // that was given before there was a palette.
    setLanguageTitle(_title);
}

void OverlayLanguageButton::setLanguageTitle(const QString& title) {
    _title = title;
    if (!_colors)
        return;
    const QFont font = overlaySystemFont(13, QFont::DemiBold);
    setTitleRuns({{title, font, _colors->ink}, {QStringLiteral(" ▾"), font, _colors->ink2}});
}

// The weights follow the eye's sensitivity to red, green and blue. The pill's default fill (0,
// 122, 255) gives about 0.28 + 0.11 = 0.39, so its text is white.
QColor contrastingTextColor(const QColor& fill) {
    const QColor rgb = fill.toRgb();
    const double luminance = 0.299 * rgb.redF() + 0.587 * rgb.greenF() + 0.114 * rgb.blueF();
    return luminance > 0.55 ? QColor::fromRgbF(0.1f, 0.08f, 0.07f, 1.0f) : QColor(Qt::white);
}

PillButton::PillButton(QWidget* parent)
    : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void PillButton::configure(const QColor& fill, const QFont& font) {
    _fill = fill;
    _textColor = contrastingTextColor(fill);
    setFont(font);
    updateGeometry();
    update();
}

QSize PillButton::sizeHint() const {
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 20, metrics.height() + 6);
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = _fill;
    if (_hovered) {
        // Mixes in 15 % white: a channel at 0.4 becomes 0.49 and one at 1 stays at 1, so no
        // channel leaves its range. The alpha is kept.
        const QColor rgb = _fill.toRgb();
        fill = QColor::fromRgbF(rgb.redF() * 0.85f + 0.15f, rgb.greenF() * 0.85f + 0.15f,
                                rgb.blueF() * 0.85f + 0.15f, rgb.alphaF());
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const double radius = height() / 2.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setPen(_textColor);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void PillButton::mousePressEvent(QMouseEvent* event) {
    // The base class is not called, so the button never goes into its pressed state and the
    // release adds no second click.
    event->accept();
    if (isEnabled())
        Q_EMIT clicked();
}

void PillButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void PillButton::enterEvent(QEnterEvent* event) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PillButton::leaveEvent(QEvent* event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace tarvelo::host
