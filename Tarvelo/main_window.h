#pragma once

#include <QMainWindow>
#include <memory>

namespace tarvelo::shell {

// The window that hosts the UI module's root view.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(std::unique_ptr<QWidget> rootView);
};

} // namespace tarvelo::shell
