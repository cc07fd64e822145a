#pragma once

#include "engine/method_channel.h"
#include "platform/file_dialog/save_dialog.h"
#include "platform/file_reveal/file_revealer.h"

#include <QObject>
#include <QVariant>

namespace tarvelo::host {

// Answers "saveExportFile": asks where to save the bytes (proposing the suggested name
// reduced to a bare file name, and only files of its extension's type where the system
// knows one), writes them atomically off the main thread and shows the saved file in the
// file manager. The reply comes when the dialog has closed, the write is done and the file
// manager was asked: {path: the file's absolute path, revealed: whether anything showed it},
// nil when cancelled, "save_failed" with the system's description
// when the write fails (nothing is left behind), "bad_args" at once for bad arguments.
// Main thread; `dialog` and `revealer` must outlive it.
class ExportFileSaver : public QObject {
    Q_OBJECT
public:
    ExportFileSaver(platform::SaveDialog& dialog, platform::FileRevealer& revealer);

    void save(const QVariant& arguments, const engine::MethodReply& reply);

    // A bare file name: no folders, so a suggestion cannot aim the dialog elsewhere.
    static QString bareFileName(const QString& suggestedName);
    // "CSV document (*.csv)" for a known extension, else empty (any file).
    static QString nameFilterFor(const QString& fileName);

private:
    void write(const QString& path, const QByteArray& bytes, const engine::MethodReply& reply);

    platform::SaveDialog& _dialog;
    platform::FileRevealer& _revealer;
};

} // namespace tarvelo::host
