#pragma once

#include <QObject>

namespace tarvelo::host_app {

// Turns SIGTERM and SIGINT into a normal quit of the event loop, so a logout or Ctrl-C
// winds the app down like closing it does. Install once, on the main thread.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void terminationRequested();
};

} // namespace tarvelo::host_app
