#pragma once

#include <QMessageBox>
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
    QMessageBox* window() const { return _box; }

private:
    void follow();
    QMessageBox& box();

    UpdateChecker& _checker;
    std::function<void(const QUrl&)> _openUrl;
    QPointer<QMessageBox> _box;
};

} // namespace tarvelo::host_app
