#pragma once

#include "capture_native/ui/capture_native.h"
#include "engine/module_host.h"

#include <QCoroTask>
#include <QLabel>
#include <QWidget>

namespace tarvelo::app {

// The module's first view: asks the host one question through the plug-in client and
// shows the answer, which proves both sides and the channel are up.
class PlaceholderView : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderView(engine::ModuleHost& host, QWidget* parent = nullptr);

private:
    QCoro::Task<void> askHost();

    capture_native::CaptureNative _captureNative;
    QLabel* _answer;
};

} // namespace tarvelo::app
