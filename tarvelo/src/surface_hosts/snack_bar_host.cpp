/*
 * Shows a short message as a child widget laid over the bottom of the root. show() builds a fresh
 * Bar, places it, links its buttons into the Tab order and starts the countdown; the close button,
 * the action and the timer's callback end in clear(). `_bar` is the one record of what is on
 * screen, so the getters answer from it and give none or null without it. The bar takes its
 * colours from the PaletteWatch palette, inverted, and place() runs again when the root is
 * resized.
 */
#include "tarvelo/src/surface_hosts/snack_bar_host.h"

#include "tarvelo/src/surface_hosts/palette_watch.h"
#include "tarvelo_app_core/src/design/accessible_control.h"
#include "tarvelo_app_core/src/design/quiet_button.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>

namespace tarvelo {

using app_core::design::OnboardingPalette;

namespace {

constexpr int kMaxWidth = 560;
constexpr int kMargin = 16;
constexpr qreal kRadius = 10;

} // namespace

// One message: its text, and its action as a button. Drawn in the other appearance's
// colours so it stands out from the screen under it.
class SnackBarHost::Bar : public QWidget {
public:
    Bar(QWidget* root, const QString& text, const std::optional<Action>& action, SnackBarHost& host)
        : QWidget(root)
        , _colors(otherAppearance())
        , _text(new QLabel(this)) {
        // Set before the text, so that a message holding something like "<b>" is shown literally
        // instead of being detected as rich text.
        _text->setTextFormat(Qt::PlainText);
        _text->setText(text);
        // Wrapping makes the label's height depend on its width, which is why place() asks for
        // heightForWidth().
        _text->setWordWrap(true);
        // An alert with its message: a screen reader speaks it as it shows.
        app_core::design::makeAccessibleControl(this, QAccessible::AlertMessage, {});
        setAccessibleName(text);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 10, 8, 10);
        row->setSpacing(12);
        row->addWidget(_text, 1);
        if (action) {
            // clear() goes first, so a message that `run` itself shows is not taken away again.
            // The bar and this callback outlive the call because clear() only schedules the
            // deletion.
            _button = new app_core::design::ObQuietButton(
                _colors, action->label,
                [&host, run = action->run] {
                    host.clear();
                    if (run)
                        run();
                },
                this);
            // The text wraps; the buttons keep their whole labels.
            _button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            row->addWidget(_button, 0, Qt::AlignVCenter);
            if (!action->keys.isEmpty()) {
                // The shortcut belongs to the bar and goes with it. It clicks the button, so key
                // and mouse take the same path.
                auto* keys = new QShortcut(action->keys, this);
                connect(keys, &QShortcut::activated, _button, &QAbstractButton::click);
            }
        }
        _close = new app_core::design::ObQuietButton(
            _colors, QStringLiteral("Dismiss"), [&host] { host.clear(); }, this);
        _close->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(_close, 0, Qt::AlignVCenter);
        applyPalette();
        connect(&PaletteWatch::live(), &app_core::design::LivePalette::changed, this,
                &Bar::applyPalette);
    }

    QString text() const { return _text->text(); }
    QWidget* button() const { return _button; }
    QWidget* closeButton() const { return _close; }

    // The buttons follow `_colors` themselves.
    void applyPalette() {
        // The choice of set is made anew on each change, since a switch of appearance flips which
        // one is the opposite.
        _colors.setPalette(otherAppearance());
        const OnboardingPalette& colors = _colors.palette();
        _text->setFont(colors.chrome(14).font);
        QPalette textColors = _text->palette();
        textColors.setColor(QPalette::WindowText, colors.ink);
        _text->setPalette(textColors);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
        painter.fillPath(shape, _colors.palette().card);
    }

private:
    static const OnboardingPalette& otherAppearance() {
        return PaletteWatch::live().palette().isDark ? OnboardingPalette::light()
                                                     : OnboardingPalette::dark();
    }

    // The other appearance's set, so the bar stands out from the page.
    app_core::design::LivePalette _colors;
    QLabel* _text;
    app_core::design::ObQuietButton* _button = nullptr;
    app_core::design::ObQuietButton* _close = nullptr;
};

SnackBarHost::SnackBarHost(QWidget* root, std::unique_ptr<HideTimer> hideTimer)
    : QObject(root)
    , _root(root)
    , _hideTimer(hideTimer ? std::move(hideTimer) : std::make_unique<QtHideTimer>()) {
    // `root` must not be null here; the null checks in show() and place() cover a root destroyed
    // later.
    root->installEventFilter(this);
}

void SnackBarHost::show(const QString& text, std::optional<Action> action, Lifetime lifetime) {
    if (!_root)
        return;
    _hideTimer->stop();
    if (_bar)
        _bar->deleteLater();
    // Placed before it is shown, so the bar first appears at its final position, then raised above
    // the root's other children.
    _bar = new Bar(_root, text, action, *this);
    place();
    _bar->show();
    _bar->raise();
    if (QWidget* focused = QApplication::focusWidget(); focused && _root->isAncestorOf(focused)) {
        QWidget* last = focused;
        // With an action the order becomes focused widget, action, Dismiss; without one, focused
        // widget, Dismiss. When the focus is outside the root, the order stays as it was.
        for (QWidget* button : {_bar->button(), _bar->closeButton()}) {
            if (!button)
                continue;
            QWidget::setTabOrder(last, button);
            last = button;
        }
    }
    _hideTimer->start(lifetime == Lifetime::lingers ? kLinger : kAutoHide, [this] { clear(); });
    Q_EMIT shownChanged();
}

void SnackBarHost::clear() {
    _hideTimer->stop();
    // With nothing on screen no signal goes out, so a repeated clear() is silent.
    if (!_bar)
        return;
    // Hidden at once because the deletion waits for the event loop. `_bar` is reset by hand for
    // the same reason: the QPointer would turn null only on deletion.
    _bar->hide();
    _bar->deleteLater();
    _bar = nullptr;
    Q_EMIT shownChanged();
}

std::optional<QString> SnackBarHost::shownText() const {
    if (!_bar)
        return std::nullopt;
    return _bar->text();
}

QWidget* SnackBarHost::actionButton() const {
    return _bar ? _bar->button() : nullptr;
}

QWidget* SnackBarHost::closeButton() const {
    return _bar ? _bar->closeButton() : nullptr;
}

std::optional<std::chrono::milliseconds> SnackBarHost::hidesIn() const {
    if (!_bar)
        return std::nullopt;
    return _hideTimer->remaining();
}

void SnackBarHost::place() {
    if (!_bar || !_root)
        return;
    // A root 640 wide gives min(560, 608) = 560 at x 40; one 400 wide gives 368 at x 16. The
    // height falls back to the size hint when the layout reports no height for that width.
    const int width = qMin(kMaxWidth, _root->width() - 2 * kMargin);
    const int height =
        _bar->heightForWidth(width) > 0 ? _bar->heightForWidth(width) : _bar->sizeHint().height();
    _bar->setGeometry((_root->width() - width) / 2, _root->height() - kMargin - height, width,
                      height);
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event) {
    // The root already has its new size when this event arrives. Returning false lets the root
    // handle it as well.
    if (watched == _root && event->type() == QEvent::Resize)
        place();
    return false;
}

} // namespace tarvelo
