#pragma once

#include "engine/method_channel.h"
#include "engine/module_host.h"

#include <QCoroTask>
#include <QLabel>
#include <QWidget>

namespace tarvelo::app {

// The module's first view: asks the host one question over "capture_native" and shows
// the answer, which proves both sides and the channel are up.
class PlaceholderView : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderView(engine::ModuleHost& host, QWidget* parent = nullptr);

private:
    QCoro::Task<void> askHost();

    engine::MethodChannel _channel;
    QLabel* _answer;
};

} // namespace tarvelo::app
