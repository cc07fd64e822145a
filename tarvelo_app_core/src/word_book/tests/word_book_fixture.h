/*
 * Gives Word Book tests a fake backend, a client signed in to it and, on request, a controller
 * over that client. A test class passes its seed JSON to the constructor, calls makeController,
 * then runs load and compares the result as flat strings built by ids and state. makeController
 * has to come before load, state and entry, which dereference the controller pointer. Changed
 * signals are counted in notifications, so a test can compare the count around a step.
 */
#pragma once

#include "tarvelo_app_core/src/word_book/word_book_controller.h"
#include "tests/fake_backend/fake_backend.h"
#include "tests/support/async_wait.h"
#include "tests/support/backend_client.h"
#include "tests/support/qstring_printer.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace tarvelo::app_core::testing {

using fake_backend::FakeBackend;
using fake_backend::Json;
using fake_backend::RouteFailure;
using tarvelo::testing::awaitTask;
using tarvelo::testing::waitUntil;

// A signed-in account on the fake backend and a controller over a client pointed at it.
class WordBookTest : public ::testing::Test {
protected:
    explicit WordBookTest(const char* seed) {
        backend.seed(Json::parse(seed));
        api = tarvelo::testing::backendClientFor(backend.baseUrl());
        api->setToken(QStringLiteral("t1"));
    }

    void makeController(std::shared_ptr<LocalWordBook> localBook = nullptr) {
        controller =
            std::make_unique<WordBookController>(*api, QStringLiteral("en"), std::move(localBook));
        QObject::connect(controller.get(), &WordBookController::changed,
                         [this] { ++notifications; });
    }

    // A failed ASSERT_TRUE returns from this helper, not from the test that called it.
    void load() { ASSERT_TRUE(awaitTask(controller->load())); }

    static QString ids(const EntryList& entries) {
        QStringList list;
        for (int i = 0; i < entries.size(); ++i)
            list << entries.at(i)->word.id;
        return list.join(QLatin1Char(' '));
    }

    static QString ids(const std::vector<WordBookController::Entry>& entries) {
        QStringList list;
        for (const auto& entry : entries)
            list << entry->word.id;
        return list.join(QLatin1Char(' '));
    }

    // The list as a screen sees it: phase, entries, recently deleted, selection.
    QString state() const {
        // Indexed by the enum's numeric value, so the order of these names has to follow that of
        // WordBookPhase.
        static const char* const phases[] = {"loading", "loaded", "empty", "error"};
        QString text = QString::fromLatin1(phases[static_cast<int>(controller->phase())]);
        text += QStringLiteral(" [%1] deleted [%2]")
                    .arg(ids(controller->listed()), ids(controller->recentlyDeleted()));
        if (controller->selectedId())
            text += QStringLiteral(" selected ") + *controller->selectedId();
        if (controller->error())
            text += QStringLiteral(" error ") + *controller->error();
        return text;
    }

    // Searches the unfiltered list first, then the recently deleted words; null when neither holds
    // the id.
    WordBookController::Entry entry(const QString& wordId) const {
        for (int i = 0; i < controller->listed().size(); ++i) {
            if (controller->listed().at(i)->word.id == wordId)
                return controller->listed().at(i);
        }
        for (const auto& e : controller->recentlyDeleted()) {
            if (e->word.id == wordId)
                return e;
        }
        return nullptr;
    }

    std::size_t requestCount(const char* method, const char* path) const {
        return backend.requestsTo(method, path).size();
    }

    // Members are destroyed in reverse order, so the controller goes before the client it refers
    // to, and the client before the backend.
    FakeBackend backend;
    std::unique_ptr<api::TarveloApi> api;
    std::unique_ptr<WordBookController> controller;
    int notifications = 0;
};

} // namespace tarvelo::app_core::testing
