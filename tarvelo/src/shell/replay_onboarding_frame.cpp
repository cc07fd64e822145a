#include "tarvelo/src/shell/replay_onboarding_frame.h"

#include "tarvelo/src/surface_hosts/close_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace tarvelo {

ReplayOnboardingFrame::ReplayOnboardingFrame(QWidget* flow, std::function<void()> close,
                                             QWidget* parent)
    : QWidget(parent)
    , _close(std::move(close)) {
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(flow);
    // Keys go to whichever child has the focus: watch them all on their way.
    qApp->installEventFilter(this);
}

ReplayOnboardingFrame::~ReplayOnboardingFrame() {
    qApp->removeEventFilter(this);
}

void ReplayOnboardingFrame::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

bool ReplayOnboardingFrame::eventFilter(QObject* watched, QEvent* event) {
    const bool isKey =
        event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
    if (!isKey || !isVisible())
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return false;
    if (!isCloseKey(static_cast<const QKeyEvent&>(*event)))
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Claimed here so no window shortcut acts on it; the press that follows closes.
        event->accept();
        return true;
    }
    if (_close)
        _close();
    return true;
}

} // namespace tarvelo
