#pragma once

#include "capture_native/ui/capture_native.h"
#include "tarvelo_api/src/client.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

namespace tarvelo {

// Answers the overlay's question what the unit means in its sentence, and remembers the
// handle of the last preview the overlay showed so that the claim of a word saved from that
// overlay can carry it. Sends "ready" and "failed" only; the overlay shows its own loading.
//
// Main thread only. The client and the plug-in facade must outlive every call started.
// After dispose() or destruction nothing more is sent or remembered; calls already sent are
// not cancelled.
class OverlayContextPreviewController : public QObject {
    Q_OBJECT
public:
    OverlayContextPreviewController(api::TarveloApi& api, capture_native::CaptureNative& native,
                                    QObject* parent = nullptr);

    // One preview for the overlay; forgets the remembered one at once. Callers need not
    // wait; the task never throws. An empty unit or a blank context sends nothing; only the
    // newest call may send its outcome.
    QCoro::Task<void> previewFor(QString contextText, QString explanationLanguage,
                                 QString targetLanguage, QString unit);

    // The remembered handle when it was given for this very context text and, once trimmed,
    // this unit; else none.
    std::optional<QString> adoptableHandleFor(const QString& contextText,
                                              const QString& surfaceUnit) const;

    void dispose() { _disposed = true; }

private:
    struct Remembered {
        QString handle;
        QString unit;
        QString contextText;
    };

    api::TarveloApi& _api;
    capture_native::CaptureNative& _native;
    int _generation = 0;
    std::optional<Remembered> _last;
    bool _disposed = false;
};

} // namespace tarvelo
