#include "capture_native/host/plugin/export_file_saver.h"

#include "capture_native/protocol/channel_arguments.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QMimeDatabase>
#include <QPointer>
#include <QSaveFile>
#include <QtConcurrent>

namespace tarvelo::host {

using capture_native::protocol::ChannelArguments;

namespace {

// Answers the error description, or an empty string on success.
QString writeAtomically(const QString& path, const QByteArray& bytes) {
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

QString ExportFileSaver::bareFileName(const QString& suggestedName) {
    const QString name = QFileInfo(suggestedName).fileName();
    return name == QLatin1String(".") || name == QLatin1String("..") ? QString() : name;
}

QString ExportFileSaver::nameFilterFor(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.isEmpty())
        return {};
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return {};
    return QStringLiteral("%1 (*.%2)").arg(type.comment(), suffix);
}

void ExportFileSaver::save(const QVariant& arguments, const engine::MethodReply& reply) {
    const ChannelArguments args(arguments);
    const std::optional<QString> suggestedName = args.string(QStringLiteral("suggestedName"));
    const std::optional<QByteArray> bytes = args.bytes(QStringLiteral("bytes"));
    if (!suggestedName || !bytes) {
        reply.error(QStringLiteral("bad_args"),
                    QStringLiteral("saveExportFile needs suggestedName + bytes"));
        return;
    }
    const QString name = bareFileName(*suggestedName);
    QPointer<ExportFileSaver> self = this;
    _dialog.chooseLocation({name, nameFilterFor(name)},
                           [self, reply, bytes = *bytes](std::optional<QString> path) {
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
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, absolute, reply] {
        watcher->deleteLater();
        const QString error = watcher->result();
        if (!error.isEmpty()) {
            reply.error(QStringLiteral("save_failed"), error);
            return;
        }
        _revealer.reveal(absolute, [reply, absolute](bool shown) {
            reply.success(QVariantMap{{QStringLiteral("path"), absolute},
                                      {QStringLiteral("revealed"), shown}});
        });
    });
    watcher->setFuture(QtConcurrent::run(writeAtomically, absolute, bytes));
}

} // namespace tarvelo::host
