#pragma once

#include "capture_native/ui/saved_export.h"
#include "tarvelo_api/src/export_row.h"
#include "tarvelo_app_core/src/word_book/word_book_controller.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tarvelo::exporting {

enum class ExportFormat { anki, csv };
enum class ExportPhase { form, done };

using capture_native::SavedExport;

// Saves export bytes under a suggested file name where the user picks: answers where the
// file went and whether it was shown, or none when the user cancelled; fails when the file
// cannot be written.
using SaveExportFile =
    std::function<QCoro::Task<std::optional<SavedExport>>(QString suggestedName, QByteArray bytes)>;

// Writes the deck package for the rows; may throw. Called on a worker thread.
using DeckWriter = std::function<QByteArray(const std::vector<api::ExportRow>& rows,
                                            bool attribution, std::int64_t nowMs)>;

// The export dialog's state without widgets: the chosen format and attribution, one export
// at a time from the backend's data to a saved file, and what the dialog shows after it.
// The deck is written on a worker thread. Main thread; emits changed() synchronously after
// every change. Once closed, answers that arrive change nothing and nothing more is saved.
class ExportFlow : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        // Fetches the CSV and the rows; may go away first (an export then fails to fetch).
        app_core::WordBookController& controller;
        // The words in the Word Book when the dialog opened; only the texts use it.
        int count = 0;
        // None where exports cannot be saved.
        SaveExportFile saveFile = {};
        DeckWriter writeDeck = writeAnkiDeck;
    };

    static constexpr char kSuggestedCsvName[] = "tarvelo-export.csv";
    static constexpr char kSuggestedDeckName[] = "tarvelo.apkg";

    explicit ExportFlow(Dependencies dependencies, QObject* parent = nullptr);

    // The deck package writer of the app.
    static QByteArray writeAnkiDeck(const std::vector<api::ExportRow>& rows, bool attribution,
                                    std::int64_t nowMs);
    // The text after the last "/", the whole path when it has none.
    static QString baseName(const QString& path);

    int count() const { return _count; }
    ExportFormat format() const { return _format; }
    bool attribution() const { return _attribution; }
    ExportPhase phase() const { return _phase; }
    bool busy() const { return _busy; }
    // The form's error line.
    const std::optional<QString>& error() const { return _error; }
    // What the done view names.
    const QString& savedName() const { return _savedName; }
    ExportFormat savedFormat() const { return _savedFormat; }
    // Whether the file manager showed the saved file.
    bool savedRevealed() const { return _savedRevealed; }

    // Both keep the error line of a failed export.
    void setFormat(ExportFormat format);
    void setAttribution(bool on);

    // Exports in the chosen format, unless an export runs. Ends once: on the done view,
    // back on the form (cancelled, or failed with its error line), or dropped when the
    // flow was closed meanwhile. Never throws.
    QCoro::Task<void> start();
    // The dialog has gone; idempotent.
    void close();
    bool closed() const { return _closed; }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> exportCsv(bool attribution);
    QCoro::Task<void> exportAnki(bool attribution);
    QCoro::Task<void> save(QString suggestedName, QByteArray bytes, ExportFormat format);
    void fail(const QString& error);

    QPointer<app_core::WordBookController> _controller;
    int _count;
    SaveExportFile _saveFile;
    DeckWriter _writeDeck;

    ExportFormat _format = ExportFormat::anki;
    bool _attribution = false;
    ExportPhase _phase = ExportPhase::form;
    bool _busy = false;
    std::optional<QString> _error;
    QString _savedName;
    ExportFormat _savedFormat = ExportFormat::csv;
    bool _savedRevealed = false;
    bool _closed = false;
};

} // namespace tarvelo::exporting
