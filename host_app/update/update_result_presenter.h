#pragma once

#include "host_app/update/update_result_window.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

namespace tarvelo::host_app {

class UpdateChecker;

// Shows what the update checker has to say in one small window titled "Tarvelo Updates":
// "Checking for updates…" while a check the user asked for runs, then its outcome; an
// automatic check's outcome only when a newer version exists. A newer version with an
// https release page offers "Open release page". Main thread only; `checker` must outlive
// it.
class UpdateResultPresenter : public QObject {
    Q_OBJECT
public:
    UpdateResultPresenter(UpdateChecker& checker, std::function<void(const QUrl&)> openUrl);
    ~UpdateResultPresenter() override;

    // The window while it is open, else none.
    UpdateResultWindow* window() const { return _window; }

private:
    void follow();
    UpdateResultWindow& openWindow();

    UpdateChecker& _checker;
    std::function<void(const QUrl&)> _openUrl;
    QPointer<UpdateResultWindow> _window;
};

} // namespace tarvelo::host_app
