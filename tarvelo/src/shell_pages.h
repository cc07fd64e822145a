#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace tarvelo {

// The shell's pages besides the home: a centred loading indicator while start-up runs, the
// local store's failure with "Retry", and the first run's stand-in for the walkthrough.

class LoadingPage : public QWidget {
    Q_OBJECT
public:
    explicit LoadingPage(QWidget* parent = nullptr);
};

class StoreErrorPage : public QWidget {
    Q_OBJECT
public:
    explicit StoreErrorPage(std::function<void()> retry, QWidget* parent = nullptr);
    void setReason(const QString& reason);

private:
    QLabel* _reason;
};

// Until the walkthrough exists: says so, and starts capturing once the user agrees.
class FirstRunPage : public QWidget {
    Q_OBJECT
public:
    explicit FirstRunPage(std::function<void()> start, QWidget* parent = nullptr);
    // While the start runs the button waits.
    void setBusy(bool busy);

private:
    QPushButton* _start;
};

} // namespace tarvelo
