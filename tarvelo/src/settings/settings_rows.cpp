/*
 * Builds the widgets a settings page is made of: a titled card that stacks rows, the row itself, a
 * notice box, a save pill, an on/off switch and a pressable link row. A row takes its control in
 * as a child and a card takes in the row, so deleting a card or clearing its rows also destroys
 * whatever still sits inside them. Colours come from the palette given at construction and are not
 * followed later, so a new palette needs new widgets. The switch and the link row paint themselves
 * and report presses through the callback they were given.
 */
#include "tarvelo/src/settings/settings_rows.h"

#include "tarvelo_app_core/src/design/accessible_control.h"
#include "tarvelo_app_core/src/design/contrast.h"
#include "tarvelo_app_core/src/design/return_clicks.h"
#include "tarvelo_app_core/src/design/text_label.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

namespace tarvelo::settings {
namespace {

using app_core::design::composited;
using app_core::design::OnboardingPalette;
using app_core::design::readableOn;
using app_core::design::TextStyle;

// The line is the frame's own filled background, one pixel high; without the auto fill the Window
// colour set below would not show.
QFrame* rule(const OnboardingPalette& palette, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette colors = line->palette();
    colors.setColor(QPalette::Window, palette.line);
    line->setPalette(colors);
    return line;
}

} // namespace

SettingsCard::SettingsCard(const OnboardingPalette& palette, const QString& title, QWidget* parent)
    : QWidget(parent)
    , _palette(palette) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* heading = wrappedLabel(title.toUpper(), palette.chrome(11, palette.ink3, 1.3, 0.8), this);
    column->addWidget(heading);
    _card = new QFrame(this);
    // The style is bound to this object name so that border and background stay on the card: an
    // unqualified rule would also reach the labels and frames in its rows.
    _card->setObjectName(QStringLiteral("settingsCard"));
    _card->setStyleSheet(QStringLiteral("#settingsCard { background: %1; border: 1px solid %2; "
                                        "border-radius: 12px; }")
                             .arg(palette.card.name(), palette.line.name()));
    _rows = new QVBoxLayout(_card);
    _rows->setContentsMargins(16, 4, 16, 4);
    _rows->setSpacing(0);
    column->addWidget(_card);
}

// A rule goes in ahead of each row but the first, so three rows make five layout items and no rule
// hangs below the last.
void SettingsCard::addRow(QWidget* row) {
    if (_rows->count() > 0)
        _rows->addWidget(rule(_palette, _card));
    // setParent hides a widget, even one that was visible before, so show() has to follow.
    row->setParent(_card);
    _rows->addWidget(row);
    row->show();
}

// Empties the layout from the front, rules included. Deletion waits for the event loop, so a row
// can be cleared from a signal of its own control, while hide() takes it off the screen at once. A
// kept widget ends up hidden and out of the layout but still a child of the card: place it
// elsewhere, or it goes with the card.
void SettingsCard::clearRows(QWidget* keep) {
    while (QLayoutItem* item = _rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            if (widget == keep) {
                widget->hide();
            } else {
                widget->hide();
                widget->deleteLater();
            }
        }
        // takeAt hands the layout item to the caller, and deleting the item leaves its widget
        // alone.
        delete item;
    }
}

SettingsRow::SettingsRow(const OnboardingPalette& palette, Content content, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 12, 0, 12);
    row->setSpacing(16);
    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    if (content.title) {
        text->addWidget(wrappedLabel(
            *content.title,
            palette.chrome(14, content.titleColor.value_or(palette.ink), 1.3, 0, QFont::DemiBold),
            this));
    }
    if (!content.description.isEmpty()) {
        text->addWidget(wrappedLabel(
            content.description,
            palette.chrome(12.5, content.mutedDescription ? palette.ink3 : palette.ink2), this));
    }
    row->addLayout(text, 1);
    // underControl is placed only together with a control. Both become children of this row once
    // the layout is added, so a control meant to outlive the row has to be taken out first.
    if (content.control) {
        auto* trailing = new QVBoxLayout;
        trailing->setSpacing(4);
        trailing->addWidget(content.control, 0, Qt::AlignRight | Qt::AlignVCenter);
        if (content.underControl)
            trailing->addWidget(content.underControl, 0, Qt::AlignRight);
        row->addLayout(trailing);
    }
    if (content.dimmed) {
        // The effect covers the row and its children; it changes the look and leaves the control
        // enabled.
        auto* dim = new QGraphicsOpacityEffect(this);
        dim->setOpacity(0.55);
        setGraphicsEffect(dim);
    }
}

QWidget* makeNotice(const OnboardingPalette& palette, QColor color, const QString& sign,
                    const QString& lead, const QString& rest, QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("notice"));
    QColor wash = color;
    wash.setAlphaF(0.10);
    box->setStyleSheet(
        QStringLiteral("#notice { background: rgba(%1,%2,%3,%4); border-radius: 8px; }")
            .arg(wash.red())
            .arg(wash.green())
            .arg(wash.blue())
            .arg(wash.alphaF()));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    // The status colour tints the box; its text keeps that hue, made readable on the tint.
    const QColor ink = readableOn(color, composited(wash, palette.card));
    row->addWidget(wrappedLabel(sign, palette.chrome(14, ink), box), 0, Qt::AlignTop);
    auto* text = wrappedLabel(QString(), palette.chrome(12.5, ink), box);
    // The lead is ours, the rest may quote a shortcut: both escaped, then the lead set bold.
    text->setTextFormat(Qt::RichText);
    // One arg() call puts in both texts in a single pass, so a "%2" inside the lead stays as
    // written; with two chained calls it would be taken for a placeholder.
    text->setText(QStringLiteral("<b>%1</b>%2").arg(lead.toHtmlEscaped(), rest.toHtmlEscaped()));
    // The accessible name is the unescaped text, so an ampersand is not read out as its entity.
    text->setAccessibleName(lead + rest);
    row->addWidget(text, 1);
    return box;
}

QLabel* wrappedLabel(const QString& text, const TextStyle& style, QWidget* parent) {
    QLabel* label = app_core::design::textLabel(text, parent, true);
    app_core::design::applyTextStyle(label, style);
    return label;
}

QLabel* makeSavePill(const QString& text, QColor color, QWidget* parent) {
    auto* pill = new QLabel(text, parent);
    pill->setTextFormat(Qt::PlainText);
    pill->setObjectName(QStringLiteral("savePill"));
    QFont font = pill->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    pill->setFont(font);
    QPalette colors = pill->palette();
    colors.setColor(QPalette::WindowText, color);
    pill->setPalette(colors);
    // The single argument fills both places of %1. name() leaves out the alpha, so text and border
    // come out opaque.
    pill->setStyleSheet(QStringLiteral("#savePill { color: %1; border: 1px solid %1; "
                                       "border-radius: 9px; padding: 1px 7px; }")
                            .arg(color.name()));
    return pill;
}

// The knob starts at the end that matches `on`, so the first paint finds nothing to slide.
ToggleSwitch::ToggleSwitch(const OnboardingPalette& palette, bool on,
                           std::function<void(bool)> onToggle, QWidget* parent)
    : QAbstractButton(parent)
    , _palette(palette)
    , _knob(on ? 1 : 0)
    , _slide(new QVariantAnimation(this)) {
    // A switch reads as a check box; its action flips it as a tap does, through the owner.
    app_core::design::makeAccessibleControl(this, QAccessible::CheckBox, [this] { click(); });
    // setChecked does nothing on a button that is not checkable, so these two keep this order.
    setCheckable(true);
    setChecked(on);
    setFixedSize(42, 25);
    setCursor(Qt::PointingHandCursor);
    _slide->setDuration(140);
    connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _knob = value.toReal();
        update();
    });
    // The owner decides: a tap reports the other value and the switch follows its state.
    connect(this, &QAbstractButton::clicked, this, [this, onToggle] {
        // The button has already flipped its check when clicked is emitted. From off, wanted is
        // true, the check goes back to false and onToggle(true) is called; if the owner does
        // nothing, the switch stays off.
        const bool wanted = isChecked();
        setChecked(!wanted);
        if (onToggle)
            onToggle(wanted);
    });
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    // A change of the checked state is noticed here, on the repaint it causes. A change during a
    // slide lets that slide run out; its last step asks for another paint, which starts the way
    // back.
    const qreal target = isChecked() ? 1 : 0;
    if (_knob != target && _slide->state() != QAbstractAnimation::Running) {
        _slide->setStartValue(_knob);
        _slide->setEndValue(target);
        _slide->start();
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? _palette.accent : _palette.line);
    painter.drawRoundedRect(QRectF(rect()), 12.5, 12.5);
    painter.setBrush(QColor(Qt::white));
    // The knob is 19 wide with 3 of room at either end, so it travels 42 - 19 - 6 = 17: x is 3
    // when off, 11.5 halfway and 20 when on.
    const qreal x = 3 + _knob * (width() - 19 - 6);
    painter.drawEllipse(QRectF(x, 3, 19, 19));
}

LinkRow::LinkRow(const OnboardingPalette& palette, const QString& title, const QString& description,
                 const QString& mark, std::function<void()> onPressed, QWidget* parent)
    : QAbstractButton(parent)
    , _palette(palette)
    , _description(description)
    , _mark(mark) {
    app_core::design::clickOnReturn(this);
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (onPressed)
        connect(this, &QAbstractButton::clicked, this, [onPressed] { onPressed(); });
}

// The vertical policy is Fixed, so this height is what the layout gives the row, while the width
// may be stretched.
QSize LinkRow::sizeHint() const {
    return {320, _description.isEmpty() ? 44 : 60};
}

void LinkRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.fillRect(rect(), _palette.tint);
    const auto title = _palette.chrome(14, _palette.ink, 1.3, 0, QFont::DemiBold);
    const auto body = _palette.chrome(12.5, _palette.ink2);
    // The text ends 40 short of the right edge and the mark takes the last 30, which leaves a gap
    // of 10.
    const int textWidth = width() - 40;
    painter.setFont(title.font);
    painter.setPen(title.color);
    // With a description the title fills 10 to 30 and the description 32 to 50 of the 60; alone in
    // a height of 44 the title is centred from 12 to 32.
    const int titleTop = _description.isEmpty() ? (height() - 20) / 2 : 10;
    painter.drawText(QRect(0, titleTop, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     title.metrics().elidedText(text(), Qt::ElideRight, textWidth));
    if (!_description.isEmpty()) {
        painter.setFont(body.font);
        painter.setPen(body.color);
        painter.drawText(QRect(0, 32, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                         body.metrics().elidedText(_description, Qt::ElideRight, textWidth));
    }
    painter.setFont(title.font);
    painter.setPen(_palette.ink3);
    painter.drawText(QRect(width() - 30, 0, 30, height()), Qt::AlignRight | Qt::AlignVCenter,
                     _mark);
}

} // namespace tarvelo::settings
