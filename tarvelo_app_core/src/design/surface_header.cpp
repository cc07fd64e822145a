/*
 * Builds a header row from left to right in one horizontal layout and draws a hairline under it.
 * The constructor decides the arrangement once, from whether a back action and a title were given;
 * later only colours change. The back button and the title subscribe to the palette on their own,
 * while the header recolours the ring marks, which it finds again by walking the layout.
 */
#include "tarvelo_app_core/src/design/surface_header.h"

#include "tarvelo_app_core/src/design/vesk_mark.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace tarvelo::app_core::design {
namespace {

constexpr int kMarkSize = 20;
constexpr int kChevron = 18;

// The back control: a left chevron and the label, both in the secondary ink.
class BackButton : public QAbstractButton {
public:
    BackButton(const LivePalette& palette, const QString& label, QWidget* parent)
        : QAbstractButton(parent)
        , _palette(palette.palette()) {
        setText(label);
        // The chevron alone still says where it goes.
        if (label.isEmpty())
            setAccessibleName(QStringLiteral("Back"));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        palette.follow(this, [this](const OnboardingPalette& now) {
            _palette = now;
            update();
        });
    }

    QSize sizeHint() const override {
        // An 18 px chevron, a 4 px gap and 4 px on both sides: a label 30 px wide gives 60 px, the
        // sum paintEvent counts on when it places the text at 26.
        const TextStyle style = labelStyle();
        return {kPadX + kChevron + 4 + qCeil(style.metrics().horizontalAdvance(text())) + kPadX,
                qMax(kChevron, qCeil(style.lineBoxHeight())) + 2 * kPadY};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown()) {
            QColor wash = _palette.ink2;
            wash.setAlphaF(0.1);
            painter.setPen(Qt::NoPen);
            painter.setBrush(wash);
            painter.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        // A chevron drawn in an 18 px box, like the usual "chevron left" glyph.
        const QRectF icon(kPadX, (height() - kChevron) / 2.0, kChevron, kChevron);
        QPainterPath chevron;
        // The arms run from (11.5, 4.5) to the tip at (7, 9) and back to (11.5, 13.5), symmetric
        // about the middle height of the 18 px box.
        chevron.moveTo(icon.left() + 11.5, icon.top() + 4.5);
        chevron.lineTo(icon.left() + 7, icon.top() + 9);
        chevron.lineTo(icon.left() + 11.5, icon.top() + 13.5);
        QPen pen(_palette.ink2, 1.8);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        // Without this the brush of the pressed wash would also fill the chevron.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(chevron);

        const TextStyle style = labelStyle();
        painter.setFont(style.font);
        painter.setPen(style.color);
        painter.drawText(QRectF(icon.right() + 4, 0, width() - icon.right() - 4, height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }

private:
    static constexpr int kPadX = 4;
    static constexpr int kPadY = 4;

    TextStyle labelStyle() const { return _palette.chrome(13, _palette.ink2); }

    OnboardingPalette _palette;
};

// The title: one line, cut with an ellipsis when the row is too narrow. Drawn as plain
// text whatever it holds.
class HeaderTitle : public QWidget {
public:
    HeaderTitle(const LivePalette& palette, const QString& title, QWidget* parent)
        : QWidget(parent)
        , _palette(palette.palette())
        , _title(title) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The full title, so a screen reader gets it even when the drawn text is cut.
        setAccessibleName(title);
        palette.follow(this, [this](const OnboardingPalette& now) {
            _palette = now;
            update();
        });
    }

    QSize sizeHint() const override {
        const TextStyle style = titleStyle();
        return {qCeil(style.metrics().horizontalAdvance(_title)), qCeil(style.lineBoxHeight())};
    }
    // A zero minimum width lets the layout squeeze the title below its natural width, where
    // shownText starts to cut it.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

    QString shownText() const {
        // Measured against the current width on each call, so a resize leaves no stale text
        // behind.
        return titleStyle().metrics().elidedText(_title, Qt::ElideRight, width());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const TextStyle style = titleStyle();
        painter.setFont(style.font);
        painter.setPen(style.color);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         shownText());
    }

private:
    TextStyle titleStyle() const { return _palette.display(_palette.ink, 20); }

    OnboardingPalette _palette;
    QString _title;
};

} // namespace

SurfaceHeader::SurfaceHeader(const LivePalette& palette, std::function<void()> onBack,
                             const QString& backLabel, std::optional<QString> title,
                             QWidget* trailing, QWidget* parent)
    : QWidget(parent)
    , _palette(palette.palette())
    , _row(new QHBoxLayout(this)) {
    // Taken before onBack is moved into the click handler below; a moved-from function no longer
    // tells whether there was one.
    const bool hasBack = static_cast<bool>(onBack);
    // With a back button the margin is smaller, as the button brings 4 px of padding of its own:
    // its chevron box starts at 16 px.
    _row->setContentsMargins(hasBack ? 12 : 20, 13, 20, 13);
    _row->setSpacing(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    if (hasBack) {
        auto* back = new BackButton(palette, backLabel, this);
        back->setObjectName(QStringLiteral("back"));
        // No empty check is needed, since this branch runs only for a non-empty function.
        connect(back, &QAbstractButton::clicked, this, [action = std::move(onBack)] { action(); });
        _row->addWidget(back);
    } else {
        _row->addWidget(new ObVeskMark(_palette.accent, kMarkSize, {1, 1, 1}, this));
    }

    if (title) {
        _row->addSpacing(hasBack ? 12 : 14);
        auto* label = new HeaderTitle(palette, *title, this);
        label->setObjectName(QStringLiteral("title"));
        _row->addWidget(label, 1);
    } else {
        // Takes the space the title would, so what follows stays at the right edge.
        _row->addStretch(1);
    }

    // The layout reparents the widget to this header, which then deletes it.
    if (trailing)
        _row->addWidget(trailing);

    if (hasBack) {
        _row->addSpacing(14);
        _row->addWidget(new ObVeskMark(_palette.accent, kMarkSize, {1, 1, 1}, this));
    }
    palette.follow(this, [this](const OnboardingPalette& now) { recolour(now); });
}

void SurfaceHeader::recolour(const OnboardingPalette& palette) {
    _palette = palette;
    for (int i = 0; i < _row->count(); ++i) {
        // Spacers have no widget; the cast gives null for them as it does for other widget types.
        if (auto* mark = qobject_cast<ObVeskMark*>(_row->itemAt(i)->widget()))
            mark->setLook(_palette.accent, {1, 1, 1});
    }
    update();
}

void SurfaceHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The lowest pixel row lies within the 13 px bottom margin, clear of the child widgets.
    painter.fillRect(QRect(0, height() - 1, width(), 1), _palette.line);
}

} // namespace tarvelo::app_core::design
