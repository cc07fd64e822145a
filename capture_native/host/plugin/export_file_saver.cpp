/*
 * Carries one export from its arguments to a saved file through a chain of callbacks. The save
 * dialog's answer starts a write on a worker thread, the write's end returns to this object's
 * thread, and only a successful write goes on to the file manager. The reply travels along the
 * chain by copy, and each step that ends the chain answers it.
 */
#include "capture_native/host/plugin/export_file_saver.h"

#include "capture_native/host/plugin/call_arguments.h"
#include "capture_native/protocol/export_file_messages.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QMimeDatabase>
#include <QPointer>
#include <QSaveFile>
#include <QtConcurrent>

namespace tarvelo::host {

namespace protocol = capture_native::protocol;

namespace {

// Answers the error description, or an empty string on success.
QString writeAtomically(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and renames it over `path` in commit(), so an existing
    // file keeps its old content until the new one is complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace

ExportFileSaver::ExportFileSaver(platform::SaveDialog& dialog, platform::FileRevealer& revealer)
    : _dialog(dialog)
    , _revealer(revealer) {}

// "exports/words.csv" gives "words.csv"; "exports/" and ".." give an empty name.
QString ExportFileSaver::bareFileName(const QString& suggestedName) {
    const QString name = QFileInfo(suggestedName).fileName();
    return name == QLatin1String(".") || name == QLatin1String("..") ? QString() : name;
}

QString ExportFileSaver::nameFilterFor(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.isEmpty())
        return {};
    // Matched by name alone, since the file need not exist yet. An unknown extension yields the
    // default type, which would make a meaningless filter.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return {};
    return QStringLiteral("%1 (*.%2)").arg(type.comment(), suffix);
}

void ExportFileSaver::save(const QVariant& arguments, const engine::MethodReply& reply) {
    const auto request = readCallArguments<protocol::SaveExportFileRequest>(arguments, reply);
    if (!request)
        return;
    const QString name = bareFileName(request->suggestedName);
    // The dialog answers later, when this object may be gone; the guarded pointer then reads null
    // and the call is answered as if cancelled.
    QPointer<ExportFileSaver> self = this;
    _dialog.chooseLocation({name, nameFilterFor(name)},
                           [self, reply, bytes = request->bytes](std::optional<QString> path) {
                               if (!path || !self) {
                                   reply.success();
                                   return;
                               }
                               self->write(*path, bytes, reply);
                           });
}

void ExportFileSaver::write(const QString& path, const QByteArray& bytes,
                            const engine::MethodReply& reply) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    auto* watcher = new QFutureWatcher<QString>(this);
    // Connected before setFuture, so that even a very quick write is noticed.
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, absolute, reply] {
        watcher->deleteLater();
        const QString error = watcher->result();
        if (!error.isEmpty()) {
            reply.error(protocol::error_code::kSaveFailed, error);
            return;
        }
        // The file is already saved here, so a failed reveal still counts as success and only
        // clears the flag.
        _revealer.reveal(absolute, [reply, absolute](bool shown) {
            reply.success(protocol::SavedExport{absolute, shown}.toMap());
        });
    });
    watcher->setFuture(QtConcurrent::run(writeAtomically, absolute, bytes));
}

} // namespace tarvelo::host
