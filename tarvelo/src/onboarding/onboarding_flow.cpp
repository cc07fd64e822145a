/*
 * Hosts the onboarding: one controller, a page for the current step, and the navigation bar below
 * it. A controller change reaches onControllerChanged, which either builds a new page through
 * showStep or refreshes the present screen with fresh inputs. During a slide two pages exist, and
 * layoutPages places both from the animation's value until endTransition drops the old one. On the
 * sign-in step the forward arrow leads to startCapturing, as does the callback handed to the
 * screen; it commits through the controller and then calls onFinish.
 */
#include "tarvelo/src/onboarding/onboarding_flow.h"

#include "tarvelo/src/onboarding/capture_loop_timing.h"
#include "tarvelo/src/onboarding/onboarding_nav.h"
#include "tarvelo_app_core/src/detached_task.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <exception>

namespace tarvelo::onboarding {
namespace {

constexpr int kTransitionMs = 340;

// Moves the arriving page: quick at first, then slowing as it nears its place.
double easeOutCubic(double x) {
    return loop_timing::cubicBezier(0.215, 0.61, 0.355, 1.0, x);
}

// Moves the leaving page: slow at first, then gathering speed.
double easeInCubic(double x) {
    return loop_timing::cubicBezier(0.55, 0.055, 0.675, 0.19, x);
}

// A step's screen centred in a vertically scrolling page.
QScrollArea* makePage(OnboardingScreen* screen, QWidget* stage) {
    auto* page = new QScrollArea(stage);
    page->setFrameShape(QFrame::NoFrame);
    // The page scrolls to the control that takes the focus; it is no Tab stop itself.
    page->setFocusPolicy(Qt::NoFocus);
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The holder fills the viewport, which gives the stretches room to centre in, and becomes
    // taller than it when the screen needs more height.
    page->setWidgetResizable(true);
    page->viewport()->setAutoFillBackground(false);
    auto* holder = new QWidget;
    holder->setAutoFillBackground(false);
    // Centred between stretches, not by alignment: an aligned item is given the height its
    // text needs at the page's width, and wrapped text in a narrower screen was cut off.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(screen);
    row->addStretch(1);
    QSizePolicy policy = screen->sizePolicy();
    // Maximum makes the size hint the upper limit, so the side stretches take the spare width.
    policy.setHorizontalPolicy(QSizePolicy::Maximum);
    screen->setSizePolicy(policy);
    screen->setMaximumWidth(720);
    auto* column = new QVBoxLayout(holder);
    column->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    // The scroll area takes ownership of the holder, and the layout has already made the screen a
    // child of it, so deleting the page deletes the screen too.
    page->setWidget(holder);
    return page;
}

} // namespace

OnboardingFlow::OnboardingFlow(OnboardingFlowDependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , _deps(std::move(dependencies))
    , _controller(new OnboardingController(_deps.controllerDependencies, _deps.initialStep, this))
    , _stage(new QWidget(this))
    , _shownStep(_deps.initialStep)
    , _transition(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("onboarding-flow"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, _deps.palette->palette().background);
    setPalette(background);

    // The back arrow and the saved-capture callback use this guarded pointer, so a call after the
    // controller is gone does nothing.
    QPointer<OnboardingController> controller(_controller);
    _nav = new OnboardingNav(
        *_deps.palette,
        [controller] {
            if (controller)
                controller->goBack();
        },
        [this] {
            // The controller's goForward does nothing on the sign-in step, so the commit has to
            // start here.
            if (_controller->step() == OnboardingStep::signIn)
                startCapturing();
            else
                _controller->goForward();
        },
        this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_stage, 1);
    layout->addWidget(_nav);

    _transition->setStartValue(0.0);
    _transition->setEndValue(1.0);
    _transition->setDuration(kTransitionMs);
    connect(_transition, &QVariantAnimation::valueChanged, this, [this] { layoutPages(); });
    connect(_transition, &QVariantAnimation::finished, this, [this] { endTransition(); });

    connect(_controller, &OnboardingController::changed, this,
            &OnboardingFlow::onControllerChanged);
    if (_deps.auth)
        connect(_deps.auth, &app_core::auth::AuthController::changed, this, [this] {
            if (_screen)
                _screen->refresh(screenInputs());
        });
    if (_deps.subscribeSaved)
        _savedConnection = _deps.subscribeSaved(this, [controller] {
            if (controller)
                controller->onFirstCaptureSaved();
        });

    // The stage and the transition must exist by now: showStep puts the page on the one and stops
    // the other.
    showStep(_deps.initialStep, false);
    // The controller was built before changed was connected, so the bar is given its first state
    // directly.
    _nav->refresh(*_controller);
    _deps.palette->follow(
        this, [this](const app_core::design::OnboardingPalette& now) { recolour(now); });
}

OnboardingFlow::~OnboardingFlow() {
    disconnect(_savedConnection);
    // The controller is a child, deleted by a base class destructor after this class's members are
    // gone; dispose keeps it from emitting changed in between.
    _controller->dispose();
}

ScreenInputs OnboardingFlow::screenInputs() {
    QPointer<OnboardingFlow> self(this);
    return ScreenInputs{
        .palette = _deps.palette,
        .controller = _controller,
        .auth = _deps.auth,
        .motion = _deps.motion,
        .shortcutDisplay = _deps.shortcutDisplay,
        .finishError = _finishError,
        .openPrivacyInfo = _deps.openPrivacyInfo,
        .editShortcut = _deps.editShortcut,
        .startCapturing =
            [self] {
                if (self)
                    self->startCapturing();
            },
    };
}

void OnboardingFlow::onControllerChanged() {
    const OnboardingStep step = _controller->step();
    if (step != _shownStep)
        showStep(step, !(_deps.motion && _deps.motion->reduceMotion()));
    else if (_screen)
        _screen->refresh(screenInputs());
    // Needed on both paths, since the bar also shows busy, permission and commit state that can
    // change while the step stays.
    _nav->refresh(*_controller);
}

void OnboardingFlow::showStep(OnboardingStep step, bool animate) {
    // A slide still running must end first: _leavingPage is overwritten below, and the page it
    // held would stay on the stage.
    endTransition();
    // Compared before _shownStep changes. The same or a later step gives 1 and the new page comes
    // in from the right; an earlier one gives -1 and it comes from the left.
    _direction = stepIndex(step) >= stepIndex(_shownStep) ? 1 : -1;
    _shownStep = step;
    // The error belongs to the sign-in step; rebuilding that same step for new colours keeps it.
    if (step != OnboardingStep::signIn)
        _finishError.clear();
    OnboardingScreen* screen = makeOnboardingScreen(step, screenInputs(), nullptr);
    QScrollArea* page = makePage(screen, _stage);
    _leavingPage = _page;
    _page = page;
    _screen = screen;
    page->show();
    if (animate && _leavingPage) {
        _transition->start();
    } else {
        endTransition();
    }
    layoutPages();
}

bool OnboardingFlow::isTransitioning() const {
    return _transition->state() == QAbstractAnimation::Running;
}

void OnboardingFlow::endTransition() {
    if (_transition->state() == QAbstractAnimation::Running)
        _transition->stop();
    // Deferred deletion lets a handler still running inside the old page finish first.
    if (_leavingPage)
        _leavingPage->deleteLater();
    _leavingPage = nullptr;
    layoutPages();
}

void OnboardingFlow::layoutPages() {
    const QRect area = _stage->rect();
    if (!isTransitioning()) {
        if (_page)
            _page->setGeometry(area);
        return;
    }
    const double p = _transition->currentValue().toDouble();
    const int width = area.width();
    // Going forward on a stage 800 wide, the new page starts at x 800 and the old at 0; at the end
    // they stand at 0 and -800. The curves differ, so the two do not move as one strip.
    if (_page)
        _page->setGeometry(area.translated(int(_direction * width * (1 - easeOutCubic(p))), 0));
    if (_leavingPage)
        _leavingPage->setGeometry(area.translated(int(-_direction * width * easeInCubic(p)), 0));
}

void OnboardingFlow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The pages are placed by hand and not by a layout, so a resize has to place them again, also
    // in the middle of a slide.
    layoutPages();
}

void OnboardingFlow::setShortcutDisplay(const QString& display) {
    if (display == _deps.shortcutDisplay)
        return;
    _deps.shortcutDisplay = display;
    if (_screen)
        _screen->refresh(screenInputs());
}

void OnboardingFlow::recolour(const app_core::design::OnboardingPalette& palette) {
    QPalette background = this->palette();
    background.setColor(QPalette::Window, palette.background);
    setPalette(background);
    // Screens are cheap to rebuild, and rebuilding gives every part the new colours.
    showStep(_shownStep, false);
}

QCoro::Task<void> OnboardingFlow::startCapturing() {
    // During a commit commitLanguages returns at once without an error, which would pass for
    // success below and call onFinish too early.
    if (_controller->committing())
        co_return;
    QPointer<OnboardingFlow> self(this);
    std::exception_ptr failure;
    try {
        // Also returns normally when the commit is already done, which is how a press after a
        // failed completion reaches onFinish.
        co_await _controller->commitLanguages();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        app_core::logFailureLine(QStringLiteral("finishing onboarding"), failure);
        _finishError = QStringLiteral("Couldn\u2019t finish setting up (") +
                       app_core::failureReason(failure) +
                       QStringLiteral("). Press \u201cStart capturing\u201d to try again.");
        if (_screen)
            _screen->refresh(screenInputs());
        co_return;
    }
    _finishError.clear();
    // The call may destroy the flow and _deps with it, so a local copy runs and nothing follows
    // it.
    const auto onFinish = _deps.onFinish;
    if (onFinish)
        onFinish();
}

} // namespace tarvelo::onboarding
