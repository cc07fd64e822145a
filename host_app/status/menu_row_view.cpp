/*
 * Draws the drop-down's rows, key caps and separators, and runs a row's action. A mouse release
 * runs the action at once, while assistive technology reaches it through activate(), which defers
 * it to a later turn. Pointer enter and leave both go through setHighlighted(), which keeps the
 * title's colour and the painted fill in step. Each view keeps its own copy of the colours it
 * paints with, so the palette passed in need not outlive the constructor.
 */
#include "host_app/status/menu_row_view.h"

#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace tarvelo::host_app {
namespace {

constexpr int kRowHeight = 30;
constexpr int kCapHeight = 24;
constexpr int kCapPadding = 7;

// Sizes are in pixels, not points, so the text keeps its proportion to the fixed row and cap
// heights.
QFont pixelFont(int pixels, QFont::Weight weight, bool monospace = false) {
    QFont font = monospace ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

void setTextColour(QLabel& label, const QColor& colour) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, colour);
    label.setPalette(palette);
}

} // namespace

KeyCapView::KeyCapView(const QString& text, const StatusMenuPalette& palette, QWidget* parent)
    : QLabel(text, parent)
    , _palette(palette) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setFont(pixelFont(12, QFont::Medium, true));
    setTextColour(*this, palette.ink);
    setContentsMargins(kCapPadding, 0, kCapPadding, 0);
    setFixedHeight(kCapHeight);
    // A minimum width equal to the height keeps a one-letter cap from becoming narrower than a
    // square; longer texts such as "Alt" widen it.
    setMinimumWidth(kCapHeight);
}

void KeyCapView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor edge = _palette.edge;
    // The palette's own opacity is scaled, not replaced: an edge at 0.8 is drawn at 0.44.
    edge.setAlphaF(edge.alphaF() * 0.55);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(_palette.card);
    // The half-pixel inset centres the 1-pixel border on whole pixels; without it the outer half
    // would fall outside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    // The base class paints the text with a painter of its own, and a widget takes one active
    // painter at a time, so this one must end first. The text then lands on top of the fill.
    painter.end();
    QLabel::paintEvent(event);
}

namespace {

// A row reads as a menu item named by its title, its keys as its shortcut; its action
// runs the row's, as a click does.
class AccessibleMenuRow : public QAccessibleWidget {
public:
    explicit AccessibleMenuRow(MenuRowView* row)
        : QAccessibleWidget(row, QAccessible::MenuItem) {}

    QString text(QAccessible::Text t) const override {
        const auto* row = static_cast<const MenuRowView*>(widget());
        if (t == QAccessible::Name)
            return row->title();
        // Joining the caps with "+" undoes the constructor's split: "Alt" and "R" are announced as
        // "Alt+R".
        if (t == QAccessible::Accelerator)
            return row->keyCaps().join(QLatin1Char('+'));
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction())
            static_cast<MenuRowView*>(widget())->activate();
    }
};

// Qt asks with the class name of the object or of one of its base classes, so a match makes the
// cast valid. Answering null leaves other widgets to the remaining factories.
QAccessibleInterface* menuRowFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(MenuRowView::staticMetaObject.className()))
        return new AccessibleMenuRow(static_cast<MenuRowView*>(object));
    return nullptr;
}

} // namespace

MenuRowView::MenuRowView(const QString& title, const std::optional<QString>& shortcut,
                         std::function<void()> action, const StatusMenuPalette& palette,
                         QWidget* parent)
    : QWidget(parent)
    , _action(std::move(action))
    , _palette(palette)
    , _titleLabel(new QLabel(title, this)) {
    // A static local runs its initialiser once, so the first row built installs the factory and
    // later rows do not install it again.
    static const bool accessible = [] {
        QAccessible::installFactory(menuRowFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    setFixedHeight(kRowHeight);
    setAttribute(Qt::WA_Hover);
    _titleLabel->setTextFormat(Qt::PlainText);
    _titleLabel->setFont(pixelFont(13, QFont::Medium));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 8, 0);
    layout->setSpacing(4);
    layout->addWidget(_titleLabel, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    // The stretch before this pushes the caps to the right edge. A row without a shortcut gets
    // neither the extra gap nor any caps.
    if (shortcut) {
        layout->addSpacing(12);
        for (const QString& part : shortcut->split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
            auto* cap = new KeyCapView(part, palette, this);
            _caps << cap;
            layout->addWidget(cap, 0, Qt::AlignVCenter);
        }
    }
    // Gives the title its resting colour, so it must come after the label exists.
    setHighlighted(false);
}

QString MenuRowView::title() const {
    return _titleLabel->text();
}

QStringList MenuRowView::keyCaps() const {
    QStringList texts;
    for (const KeyCapView* cap : _caps)
        texts << cap->text();
    return texts;
}

void MenuRowView::activate() {
    // The action may close the panel that holds this row: it runs once the caller is done.
    QTimer::singleShot(0, this, [action = _action] {
        if (action)
            action();
    });
}

void MenuRowView::enterEvent(QEnterEvent* event) {
    setHighlighted(true);
    QWidget::enterEvent(event);
}

void MenuRowView::leaveEvent(QEvent* event) {
    setHighlighted(false);
    QWidget::leaveEvent(event);
}

void MenuRowView::mouseReleaseEvent(QMouseEvent* event) {
    // The widget that took the press also gets the release, wherever the pointer is by then, so
    // the position has to be checked against the row.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // The action may close the panel that holds this row: keep it beyond this call.
    const std::function<void()> action = _action;
    if (action)
        action();
}

void MenuRowView::paintEvent(QPaintEvent*) {
    // A row at rest paints nothing, which lets the panel's background show through.
    if (!_highlighted)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_palette.primary);
    painter.drawRoundedRect(rect(), 6, 6);
}

void MenuRowView::setHighlighted(bool highlighted) {
    _highlighted = highlighted;
    setTextColour(*_titleLabel, highlighted ? _palette.primaryFg : _palette.ink);
    update();
}

MenuDividerView::MenuDividerView(const StatusMenuPalette& palette, QWidget* parent)
    : QWidget(parent)
    , _line(palette.line) {
    setFixedHeight(11);
}

void MenuDividerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // At a height of 11 the line sits at y = 5, with 5 pixels above and below. It is inset by 6 on
    // both sides, so a 236-pixel divider draws a 224-pixel line.
    painter.fillRect(QRect(6, height() / 2, width() - 12, 1), _line);
}

} // namespace tarvelo::host_app
