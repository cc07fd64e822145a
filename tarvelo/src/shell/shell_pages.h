#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace tarvelo {

// The shell's pages besides the home: a centred loading indicator while start-up runs, the
// local store's failure with "Retry".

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

} // namespace tarvelo
