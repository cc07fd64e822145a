#pragma once

#include <QObject>
#include <QTimer>
#include <memory>

namespace tarvelo::platform {
class Appearance;
}

namespace tarvelo::host {

class CaptureLoadingPanel;

// The loading indicator shown while a capture is recognised and explained. Its panel is
// made on the first show and kept; a safety timeout hides it when nothing else does.
// `appearance` picks the palette at every show and must outlive the controller. Main
// thread only.
class CaptureLoadingController : public QObject {
    Q_OBJECT
public:
    explicit CaptureLoadingController(const platform::Appearance& appearance);
    ~CaptureLoadingController() override;

    // Shows the panel centred on the pointer's screen in the current appearance's palette
    // and (re)starts the pulse; hides it `timeoutSeconds` after the latest show.
    void show(double timeoutSeconds);
    // Stops the pulse and takes the panel off screen; harmless when nothing is shown.
    void hide();

    bool isShown() const;
    // Null before the first show.
    CaptureLoadingPanel* panel() const { return _panel.get(); }

private:
    const platform::Appearance& _appearance;
    std::unique_ptr<CaptureLoadingPanel> _panel;
    QTimer _safetyDismiss;
};

} // namespace tarvelo::host
