#include "host_app/update/update_result_presenter.h"

#include "host_app/update/update_checker.h"

#include <QMessageBox>
#include <QPushButton>

namespace tarvelo::host_app {
namespace {

void clearButtons(QMessageBox& box) {
    for (QAbstractButton* button : box.buttons()) {
        box.removeButton(button);
        delete button;
    }
}

} // namespace

UpdateResultPresenter::UpdateResultPresenter(UpdateChecker& checker,
                                             std::function<void(const QUrl&)> openUrl)
    : _checker(checker)
    , _openUrl(std::move(openUrl)) {
    connect(&_checker, &UpdateChecker::changed, this, &UpdateResultPresenter::follow);
}

UpdateResultPresenter::~UpdateResultPresenter() {
    delete _box;
}

QMessageBox& UpdateResultPresenter::box() {
    if (!_box) {
        _box = new QMessageBox;
        _box->setAttribute(Qt::WA_DeleteOnClose);
        // It must not block the tray panel or the main window.
        _box->setWindowModality(Qt::NonModal);
        _box->setWindowTitle(QStringLiteral("Tarvelo Updates"));
        _box->setTextFormat(Qt::PlainText);
    }
    return *_box;
}

void UpdateResultPresenter::follow() {
    if (_checker.isChecking()) {
        if (!_checker.isUserInitiated())
            return;
        QMessageBox& window = box();
        clearButtons(window);
        window.setText(QStringLiteral("Checking for updates…"));
        window.addButton(QMessageBox::Close);
        window.show();
        window.raise();
        window.activateWindow();
        return;
    }
    if (!_checker.shouldAnnounce())
        return;

    const UpdateCheckOutcome& outcome = *_checker.outcome();
    QMessageBox& window = box();
    clearButtons(window);
    window.setIcon(outcome.kind == UpdateCheckOutcome::Kind::Failed ? QMessageBox::Warning
                                                                    : QMessageBox::Information);
    window.setText(outcome.text);
    if (!outcome.releasePage.isEmpty()) {
        QPushButton* open =
            window.addButton(QStringLiteral("Open release page"), QMessageBox::AcceptRole);
        const QUrl page = outcome.releasePage;
        connect(open, &QPushButton::clicked, this, [this, page] {
            if (_openUrl)
                _openUrl(page);
        });
    }
    window.addButton(outcome.kind == UpdateCheckOutcome::Kind::Available ? QMessageBox::Close
                                                                         : QMessageBox::Ok);
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace tarvelo::host_app
