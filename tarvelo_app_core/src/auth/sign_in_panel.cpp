/*
 * Draws the sign-in panel and its provider buttons and turns clicks into calls on the
 * AuthController. The panel builds three steps (providers, email address, code) and an error row
 * once, then shows one step at a time. refresh() derives what is visible and enabled from the
 * controller and from _emailMode, the panel's own note that email was chosen; it runs whenever the
 * controller reports a change. Colours take a separate path: a new palette reaches recolour(),
 * which restyles the existing widgets without touching the step.
 */
#include "tarvelo_app_core/src/auth/sign_in_panel.h"

#include "tarvelo_app_core/src/design/primary_button.h"
#include "tarvelo_app_core/src/design/quiet_button.h"
#include "tarvelo_app_core/src/design/return_clicks.h"
#include "tarvelo_app_core/src/design/text_label.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tarvelo::app_core::auth {
namespace {

// Measures shared by sizeHint(), face(), shownLabel() and paintEvent(), which have to agree or the
// label is cut or sits off centre.
constexpr int kIconSide = 18;
constexpr int kIconGap = 10;
constexpr int kPaddingX = 16;
constexpr int kPaddingY = 12;
constexpr qreal kRadius = 8;
// The resting shadow reaches 2 px right and down; the widget keeps room for it so the
// pressed face, which moves by the same amount, is never clipped.
constexpr int kShadow = 2;

// The four-colour mark is drawn as four arcs and the bar of the G.
constexpr char kGoogleSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke-width="3.6">
<path stroke="#4285F4" d="M12 12.2H20.4M20 12A8 8 0 0 1 17.66 17.66"/>
<path stroke="#34A853" d="M17.66 17.66A8 8 0 0 1 6.34 17.66"/>
<path stroke="#FBBC05" d="M6.34 17.66A8 8 0 0 1 4.48 9.26"/>
<path stroke="#EA4335" d="M4.48 9.26A8 8 0 0 1 17.66 6.34"/>
</g></svg>)";

constexpr char kEnvelopeSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="currentColor" stroke-width="1.8" stroke-linejoin="round">
<rect x="3" y="5" width="18" height="14" rx="2.5"/>
<path d="M3.8 6.5L12 12.8L20.2 6.5"/>
</g></svg>)";

constexpr char kErrorSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round">
<circle cx="12" cy="12" r="9"/><path d="M12 7.5V13"/><path d="M12 16.5V16.6"/>
</g></svg>)";

// Writes the colour into the SVG text as "#rrggbb", so any transparency in it is lost. An SVG
// without currentColor comes back unchanged.
QByteArray tinted(QByteArray svg, const QColor& color) {
    return svg.replace("currentColor", color.name().toLatin1());
}

QPixmap svgPixmap(const QByteArray& svg, int side, qreal devicePixelRatio) {
    // Allocated in device pixels but drawn in logical ones: a side of 18 at a ratio of 2 gives 36
    // by 36 pixels, while the drawing still spans 0 to 18.
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap has undefined contents, so it is cleared before the icon is drawn over it.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, side, side));
    return pixmap;
}

// The one source of the button label's font and colour, so that measuring and painting use the
// same metrics.
design::TextStyle labelStyle(const design::OnboardingPalette& palette) {
    return palette.chrome(15, palette.ink, 1.3, 0, QFont::DemiBold);
}

// Made without a parent; adding the field to a layout gives it one. The caller's hints are joined
// by two that stop the keyboard from altering what is typed.
QLineEdit* makeField(const QString& name, const QString& placeholder, Qt::InputMethodHints hints) {
    auto* field = new QLineEdit;
    field->setAccessibleName(name);
    field->setPlaceholderText(placeholder);
    field->setInputMethodHints(hints | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    return field;
}

// Runs again for each new palette and replaces the whole style sheet. The placeholder colour goes
// through the palette. Focus changes just the border's colour, so the field keeps its size.
void styleField(QLineEdit* field, const design::OnboardingPalette& palette) {
    field->setFont(palette.chrome(15).font);
    QPalette colors = field->palette();
    colors.setColor(QPalette::PlaceholderText, palette.ink3);
    field->setPalette(colors);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid "
                                        "%3; border-radius: 8px; padding: 10px 12px; }"
                                        "QLineEdit:focus { border-color: %4; }")
                             .arg(palette.card.name(), palette.ink.name(), palette.edge.name(),
                                  palette.accent.name()));
}

} // namespace

ProviderButton::ProviderButton(const design::LivePalette& palette, const QString& label,
                               QByteArray iconSvg, bool tintIcon, QWidget* parent)
    : QAbstractButton(parent)
    , _palette(palette.palette())
    , _iconSvg(std::move(iconSvg))
    , _tintIcon(tintIcon)
    , _pressAnimation(new QVariantAnimation(this)) {
    app_core::design::clickOnReturn(this);
    setText(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    _pressAnimation->setDuration(90);
    // _press runs from 0 at rest to 1 fully pressed, and paintEvent() places the face and its
    // shadow by it.
    connect(_pressAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _press = value.toReal();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { animatePress(true); });
    connect(this, &QAbstractButton::released, this, [this] { animatePress(false); });
    palette.follow(this, [this](const design::OnboardingPalette& now) { recolour(now); });
}

void ProviderButton::recolour(const design::OnboardingPalette& palette) {
    _palette = palette;
    // The label's font comes from the palette, so the size hint may change along with the colours.
    updateGeometry();
    update();
}

QSize ProviderButton::sizeHint() const {
    // For a label 140.3 wide: 32 of padding, 18 of icon and 10 of gap make 200.3, rounded up to
    // 201, plus 2 for the shadow and 1 for the border give 204. A text line lower than the icon
    // counts as 18, which makes the height 44.
    const QFontMetricsF metrics = labelStyle(_palette).metrics();
    const qreal lineHeight = std::max<qreal>(kIconSide, metrics.height());
    // One pixel more for the border's half-pixel insets on either side of the face.
    return QSize(
        int(std::ceil(kPaddingX * 2 + kIconSide + kIconGap + metrics.horizontalAdvance(text()))) +
            kShadow + 1,
        int(std::ceil(kPaddingY * 2 + lineHeight)) + kShadow);
}

QSize ProviderButton::minimumSizeHint() const {
    // A provider's name is never cut: the column is as wide as its longest button.
    return sizeHint();
}

void ProviderButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // A disabled button keeps the ordinary pointer.
        if (isEnabled()) {
            setCursor(Qt::PointingHandCursor);
        } else {
            unsetCursor();
            // Brings the face back to rest if the button is disabled while held down, without
            // relying on a released signal.
            animatePress(false);
        }
        update();
    }
    QAbstractButton::changeEvent(event);
}

void ProviderButton::animatePress(bool down) {
    _pressAnimation->stop();
    // Starts from where the face is now, so a release halfway through a press turns back smoothly:
    // at 0.4 it runs from 0.4 to 0.
    _pressAnimation->setStartValue(_press);
    _pressAnimation->setEndValue(down ? 1.0 : 0.0);
    _pressAnimation->start();
}

QRectF ProviderButton::face() const {
    // Leaves the shadow's strip free and insets by half a pixel, so the 1 px border falls on whole
    // pixels. A widget 204 wide gets a face from 0.5 to 201.5.
    return QRectF(0, 0, width() - kShadow, height() - kShadow).adjusted(0.5, 0.5, -0.5, -0.5);
}

QString ProviderButton::shownLabel() const {
    // The same sums as sizeHint() in reverse: a face 201 wide leaves 141 for a label of 140.3, so
    // the text is shortened only when the button is narrower than its hint. The clamp keeps a very
    // narrow button from asking for a negative width.
    const qreal available = face().width() - kPaddingX * 2 - kIconSide - kIconGap;
    return labelStyle(_palette).metrics().elidedText(text(), Qt::ElideRight,
                                                     std::max<qreal>(0, available));
}

void ProviderButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.55);

    // The shadow stays put while the face slides over it. Halfway through a press the face has
    // moved 1 px and 1 px of shadow shows; fully pressed, the face covers it and it is not drawn.
    const qreal travel = kShadow * _press;
    const QRectF face = this->face();
    const qreal shadow = kShadow - travel;
    if (shadow > 0) {
        QPainterPath shadowPath;
        shadowPath.addRoundedRect(face.translated(kShadow, kShadow), kRadius, kRadius);
        painter.fillPath(shadowPath, _palette.edge);
    }
    const QRectF moved = face.translated(travel, travel);
    QPainterPath facePath;
    facePath.addRoundedRect(moved, kRadius, kRadius);
    painter.fillPath(facePath, _palette.card);
    painter.setPen(QPen(_palette.edge, 1));
    painter.drawPath(facePath);
    if (hasFocus()) {
        painter.setPen(QPen(_palette.accent, 1.5));
        // The ring sits 1.5 px inside the border, and its radius shrinks by the same amount to
        // keep the corners parallel.
        painter.drawRoundedRect(moved.adjusted(1.5, 1.5, -1.5, -1.5), kRadius - 1.5, kRadius - 1.5);
    }

    const design::TextStyle style = labelStyle(_palette);
    const QFontMetricsF metrics = style.metrics();
    const QString label = shownLabel();
    // Icon and label are centred as one group, measured with the label as shown. A face 201 wide
    // and content of 168.3 leave 16.35 on either side.
    const qreal contentWidth = kIconSide + kIconGap + metrics.horizontalAdvance(label);
    const qreal left = moved.left() + (moved.width() - contentWidth) / 2;

    // A tinted icon takes the label's colour at each paint, so a palette change needs no icon of
    // its own. The Google mark keeps its four colours.
    const QByteArray svg = _tintIcon ? tinted(_iconSvg, style.color) : _iconSvg;
    QSvgRenderer renderer(svg);
    renderer.render(&painter,
                    QRectF(left, moved.center().y() - kIconSide / 2.0, kIconSide, kIconSide));

    painter.setFont(style.font);
    painter.setPen(style.color);
    painter.drawText(QRectF(left + kIconSide + kIconGap, moved.top(),
                            moved.right() - left - kIconSide - kIconGap, moved.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
}

SignInPanel::SignInPanel(const design::LivePalette& palette, AuthController& controller,
                         QWidget* parent)
    : QWidget(parent)
    , _live(palette)
    , _palette(palette.palette())
    , _controller(controller) {
    setMaximumWidth(kMaxWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(buildProviders());
    column->addWidget(buildAddressStep());
    column->addWidget(buildCodeStep());
    column->addWidget(buildErrorRow());

    connect(&_controller, &AuthController::changed, this, &SignInPanel::refresh);
    // Both calls reach into widgets that the four builders create, so they have to come after
    // them. The first refresh() also hides the steps that do not apply yet.
    applyPalette();
    refresh();
    palette.follow(this, [this](const design::OnboardingPalette& now) { recolour(now); });
}

// Sign in with Apple has no client on this platform, so it is not offered.
QWidget* SignInPanel::buildProviders() {
    _providers = new QWidget;
    auto* providers = new QVBoxLayout(_providers);
    providers->setContentsMargins(0, 0, 0, 0);
    providers->setSpacing(10);
    _google = new ProviderButton(_live, QStringLiteral("Continue with Google"),
                                 QByteArray(kGoogleSvg), false);
    // The click changes nothing on screen by itself; the buttons follow when the controller
    // reports a change.
    connect(_google, &QAbstractButton::clicked, this, [this] { _controller.signInWithGoogle(); });
    providers->addWidget(_google);
    // The browser may never come back: the wait can be given up.
    _cancelGoogle = new design::ObQuietButton(_live, QStringLiteral("Cancel"),
                                              [this] { _controller.cancelSignIn(); });
    providers->addWidget(_cancelGoogle, 0, Qt::AlignHCenter);
    auto* divider = new QHBoxLayout;
    divider->setSpacing(10);
    for (int i = 0; i < 2; ++i) {
        // A plain frame filled with its window colour, which applyPalette() sets to the palette's
        // line colour.
        auto* line = new QFrame;
        line->setFixedHeight(1);
        line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        line->setAutoFillBackground(true);
        _dividers << line;
    }
    _or = new QLabel(QStringLiteral("OR"));
    divider->addWidget(_dividers[0], 1, Qt::AlignVCenter);
    divider->addWidget(_or);
    divider->addWidget(_dividers[1], 1, Qt::AlignVCenter);
    providers->addLayout(divider);
    _email = new ProviderButton(_live, QStringLiteral("Continue with email"),
                                QByteArray(kEnvelopeSvg), true);
    connect(_email, &QAbstractButton::clicked, this, &SignInPanel::chooseEmail);
    providers->addWidget(_email);
    return _providers;
}

QWidget* SignInPanel::buildAddressStep() {
    _addressStep = new QWidget;
    auto* address = new QVBoxLayout(_addressStep);
    address->setContentsMargins(0, 0, 0, 0);
    address->setSpacing(10);
    _addressField = makeField(QStringLiteral("Email address"), QStringLiteral("you@example.com"),
                              Qt::ImhEmailCharactersOnly);
    // Shared by the Return key and the button, so both send the same text. It is passed as typed,
    // and checking it is left to the controller.
    const auto sendCode = [this] { _controller.startEmail(_addressField->text()); };
    connect(_addressField, &QLineEdit::returnPressed, this, sendCode);
    _sendCode = new design::ObPrimaryButton(_live, QStringLiteral("Send code"), sendCode);
    _sendCode->setExpand(true);
    _sendCode->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _back = new design::ObQuietButton(_live, QStringLiteral("Back"), [this] {
        // Only the panel's own flag changes, so refresh() is called by hand. The typed address
        // stays in the field for a return to this step.
        _emailMode = false;
        refresh();
    });
    address->addWidget(_addressField);
    address->addWidget(_sendCode);
    address->addWidget(_back, 0, Qt::AlignHCenter);
    return _addressStep;
}

QWidget* SignInPanel::buildCodeStep() {
    _codeStep = new QWidget;
    auto* code = new QVBoxLayout(_codeStep);
    code->setContentsMargins(0, 0, 0, 0);
    code->setSpacing(10);
    _codePrompt = new QLabel;
    // The prompt includes the address the user typed; as plain text, characters such as "<" in it
    // are shown and not read as markup.
    _codePrompt->setTextFormat(Qt::PlainText);
    _codePrompt->setWordWrap(true);
    _codeField = makeField(QStringLiteral("6-digit code"), QStringLiteral("6-digit code"),
                           Qt::ImhDigitsOnly);
    const auto verify = [this] { _controller.verifyEmail(_codeField->text()); };
    connect(_codeField, &QLineEdit::returnPressed, this, verify);
    _verify = new design::ObPrimaryButton(_live, QStringLiteral("Verify & sign in"), verify);
    _verify->setExpand(true);
    _verify->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _differentEmail =
        new design::ObQuietButton(_live, QStringLiteral("Use a different email"), [this] {
            // While a request runs, the typed code and the flow are left alone. Afterwards
            // _emailMode stays set, so once codeSent() is false refresh() goes back to the address
            // step and not to the providers.
            if (_controller.busy())
                return;
            _codeField->clear();
            _controller.resetEmailFlow();
        });
    code->addWidget(_codePrompt);
    code->addWidget(_codeField);
    code->addWidget(_verify);
    code->addWidget(_differentEmail, 0, Qt::AlignHCenter);
    return _codeStep;
}

QWidget* SignInPanel::buildErrorRow() {
    _errorRow = new QWidget;
    auto* error = new QHBoxLayout(_errorRow);
    error->setContentsMargins(0, 0, 0, 0);
    error->setSpacing(8);
    _errorIcon = new QLabel;
    // The fixed size keeps the message's left edge in place; the picture itself is set in
    // applyPalette(), because its colour is drawn into it.
    _errorIcon->setFixedSize(kIconSide, kIconSide);
    _errorText = new QLabel;
    // Error text may come from outside the app, so it is never read as markup.
    _errorText->setTextFormat(Qt::PlainText);
    _errorText->setWordWrap(true);
    _errorText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    error->addWidget(_errorIcon, 0, Qt::AlignTop);
    error->addWidget(_errorText, 1);
    return _errorRow;
}

void SignInPanel::recolour(const design::OnboardingPalette& palette) {
    // The copy is replaced before applyPalette() runs, since the styling reads _palette and not an
    // argument.
    _palette = palette;
    applyPalette();
}

void SignInPanel::applyPalette() {
    for (QWidget* line : _dividers) {
        QPalette colors = line->palette();
        colors.setColor(QPalette::Window, _palette.line);
        line->setPalette(colors);
    }
    design::applyTextStyle(_or, _palette.chrome(12, _palette.ink3, 1.3, 0.6, QFont::DemiBold));
    design::applyTextStyle(_codePrompt, _palette.chrome(14, _palette.ink2));
    design::applyTextStyle(_errorText, _palette.chrome(13, _palette.caution));
    styleField(_addressField, _palette);
    styleField(_codeField, _palette);
    // A pixmap cannot follow a palette, so the icon is drawn anew in the caution colour at the
    // widget's present pixel ratio.
    _errorIcon->setPixmap(
        svgPixmap(tinted(QByteArray(kErrorSvg), _palette.caution), kIconSide, devicePixelRatioF()));
}

void SignInPanel::chooseEmail() {
    // The reset comes before the switch to email, so that a code sent earlier does not lead
    // straight to the code step. The refresh() at the end is needed because the controller knows
    // nothing of _emailMode.
    _controller.resetEmailFlow();
    _emailMode = true;
    refresh();
}

void SignInPanel::showStep(Step step) {
    // Pairs each step with its view and the widget that takes the focus on arrival; for the
    // providers that is the email button.
    const struct {
        Step step;
        QWidget* view;
        QWidget* first;
    } steps[] = {{Step::Providers, _providers, _email},
                 {Step::Address, _addressStep, _addressField},
                 {Step::Code, _codeStep, _codeField}};
    // Both answers are taken before anything is shown or hidden, which could itself move the
    // focus. Focus moves only on a real change of step and only if the panel already held it, so a
    // refresh within a step does not pull the cursor away from the user.
    const bool moves = step != _step;
    const bool focused = isAncestorOf(QApplication::focusWidget());
    _step = step;
    // The new step is on screen before the old one goes, so the focus the old one holds
    // moves into it rather than to the next widget of the window, which a scrolling page
    // would bring into view.
    for (const auto& s : steps) {
        if (s.step != step)
            continue;
        s.view->setVisible(true);
        if (moves && focused)
            s.first->setFocus(Qt::OtherFocusReason);
    }
    for (const auto& s : steps) {
        if (s.step != step)
            s.view->setVisible(false);
    }
}

void SignInPanel::refresh() {
    const bool busy = _controller.busy();
    const bool codeSent = _controller.codeSent();
    // Without _emailMode the providers show, whatever codeSent() says; with it, a sent code
    // decides between the code step and the address step.
    showStep(!_emailMode ? Step::Providers : (codeSent ? Step::Code : Step::Address));

    _google->setEnabled(!busy);
    // Offered just while the controller has a sign-in that can be given up.
    _cancelGoogle->setVisible(_controller.canCancelSignIn());
    _email->setEnabled(!busy);
    _sendCode->setBusy(busy);
    _verify->setBusy(busy);
    // Set on every refresh, even while the code step is hidden; a missing address becomes empty
    // text instead of an access to an empty optional.
    _codePrompt->setText(QStringLiteral("Enter the 6-digit code we sent to ") +
                         _controller.pendingEmail().value_or(QString()) + u'.');

    const std::optional<QString>& error = _controller.error();
    _errorText->setText(error.value_or(QString()));
    // The row lies outside the three steps, so an error shows below any of them and takes no room
    // when there is none.
    _errorRow->setVisible(error.has_value());
}

} // namespace tarvelo::app_core::auth
