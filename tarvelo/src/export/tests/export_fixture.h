#pragma once

#include "tarvelo/src/export/export_flow.h"
#include "tarvelo_app_core/src/word_book/word_book_controller.h"
#include "tests/fake_backend/fake_backend.h"
#include "tests/support/async_wait.h"
#include "tests/support/backend_client.h"
#include "tests/support/qstring_printer.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace tarvelo::exporting::testing {

using fake_backend::FakeBackend;
using fake_backend::Json;
using fake_backend::RouteFailure;

// A signed-in account with two words: "owl" with a sentence and a meaning, "café" with
// neither.
inline const char kTwoWords[] = R"({
    "explanations": {"owl": {"readings": [{"senses": [{"pos": "noun", "gloss": "a night bird"}]}]}},
    "accounts": [{"id": "u1", "email": "reader@example.test", "token": "t1", "words": [
        {"id": "w-owl", "surface_unit": "owl", "target_language": "en",
         "contexts": [{"id": "c1", "text": "An owl hooted.", "context_language": "en"}]},
        {"id": "w-cafe", "surface_unit": "café", "target_language": "fr"}]}]})";
inline const char kNoWords[] =
    R"({"accounts": [{"id": "u1", "email": "reader@example.test", "token": "t1", "words": []}]})";

// Stands in for the host's save dialog: answers as told, and when the user "picks" a place,
// writes the bytes there for real. Answers on a later turn, as the dialog would.
class SavePanel {
public:
    enum class Answer { pick, cancel, fail };

    Answer answer = Answer::pick;
    // Whether the file manager "showed" what was saved.
    bool revealed = true;
    // The suggested names, one per save asked for.
    QStringList asked;

    QString folder() const { return _folder.path(); }
    QByteArray saved(const QString& name) const {
        QFile file(_folder.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    SaveExportFile callback() {
        return [this](QString suggestedName, QByteArray bytes) {
            return save(std::move(suggestedName), std::move(bytes));
        };
    }

private:
    QCoro::Task<std::optional<SavedExport>> save(QString suggestedName, QByteArray bytes) {
        asked << suggestedName;
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (answer == Answer::cancel)
            co_return std::nullopt;
        if (answer == Answer::fail)
            throw std::runtime_error("No space left on device");
        const QString path = _folder.filePath(suggestedName);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write the test file");
        co_return SavedExport{path, revealed};
    }

    QTemporaryDir _folder;
};

// The real parts behind an export: the fake backend over HTTP and the Word Book's
// controller, signed in.
class ExportTest : public ::testing::Test {
protected:
    explicit ExportTest(const char* seed = kTwoWords) {
        backend.seed(Json::parse(seed));
        api = tarvelo::testing::backendClientFor(backend.baseUrl());
        api->setToken(QStringLiteral("t1"));
        controller = std::make_unique<app_core::WordBookController>(*api, QStringLiteral("en"));
    }

    ExportFlow::Dependencies dependencies(int count = 2) {
        return {.controller = *controller, .count = count, .saveFile = panel.callback()};
    }

    // The GET /export requests so far, as "format=… attribution=…".
    QStringList exportRequests() const {
        QStringList lines;
        for (const auto& request : backend.requestsTo("GET", "/export"))
            lines << QStringLiteral("format=%1 attribution=%2")
                         .arg(QString::fromStdString(request.param("format").value_or("-")),
                              QString::fromStdString(request.param("attribution").value_or("-")));
        return lines;
    }

    FakeBackend backend;
    std::unique_ptr<api::TarveloApi> api;
    std::unique_ptr<app_core::WordBookController> controller;
    SavePanel panel;
};

// Points the user's cache folder, where the deck is written, at a file, so writing fails
// the way a full or read-only disk makes it fail; puts it back when it goes.
class BlockedCacheFolder {
public:
    BlockedCacheFolder()
        : _saved(qgetenv("XDG_CACHE_HOME")) {
        QFile blocker(_tmp.filePath(QStringLiteral("not-a-folder")));
        if (blocker.open(QIODevice::WriteOnly))
            blocker.close();
        qputenv("XDG_CACHE_HOME", QFile::encodeName(blocker.fileName()));
    }
    ~BlockedCacheFolder() { qputenv("XDG_CACHE_HOME", _saved); }

private:
    QTemporaryDir _tmp;
    QByteArray _saved;
};

} // namespace tarvelo::exporting::testing
