/*
 * Turns the checker's state into calls on one window. Each changed() signal runs follow(), which
 * reads the checker afresh and shows progress, an outcome or nothing. The window is made on first
 * need and is gone once closed, so follow() reaches it through openWindow(), which makes another
 * when the QPointer is null.
 */
#include "host_app/update/update_result_presenter.h"

#include "host_app/update/update_checker.h"

namespace tarvelo::host_app {

UpdateResultPresenter::UpdateResultPresenter(UpdateChecker& checker,
                                             std::function<void(const QUrl&)> openUrl)
    : _checker(checker)
    , _openUrl(std::move(openUrl)) {
    connect(&_checker, &UpdateChecker::changed, this, &UpdateResultPresenter::follow);
}

UpdateResultPresenter::~UpdateResultPresenter() {
    // The window has no parent to free it. If it was closed and has deleted itself, the QPointer
    // is null and this does nothing.
    delete _window;
}

UpdateResultWindow& UpdateResultPresenter::openWindow() {
    if (!_window)
        _window = new UpdateResultWindow;
    return *_window;
}

void UpdateResultPresenter::follow() {
    if (_checker.isChecking()) {
        if (_checker.isUserInitiated())
            openWindow().present(QStringLiteral("Checking for updates…"),
                                 {{QStringLiteral("Close")}});
        return;
    }
    if (!_checker.shouldAnnounce())
        return;

    const UpdateCheckOutcome& outcome = *_checker.outcome();
    QList<UpdateResultWindow::Button> buttons;
    if (!outcome.releasePage.isEmpty()) {
        // Copied, because the button can be clicked after the outcome referred to here has been
        // replaced.
        const QUrl page = outcome.releasePage;
        buttons.append({QStringLiteral("Open release page"), [this, page] {
                            if (_openUrl)
                                _openUrl(page);
                        }});
    }
    buttons.append({outcome.kind == UpdateCheckOutcome::Kind::Available ? QStringLiteral("Close")
                                                                        : QStringLiteral("OK")});
    openWindow().present(outcome.text, buttons);
}

} // namespace tarvelo::host_app
