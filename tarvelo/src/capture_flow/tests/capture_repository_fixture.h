/*
 * Sets up what the capture tests share: a clean module folder and a plug-in client that talks to a
 * fake host over a pair of in-process messengers. Tests append maps from journalEntry to the
 * journal member, the host serves them on request, and its recorded calls show what was asked of
 * it. failureOf turns a task's exception into text, so a failure can be awaited like a normal
 * result. The client is installed as the global platform instance, so a second fixture alive at
 * the same time would replace it.
 */
#pragma once

#include "capture_native/ui/method_channel_capture_native.h"
#include "capture_native/ui/tests/fake_host.h"
#include "engine/in_process_messenger.h"
#include "platform/app_paths/app_paths.h"
#include "tarvelo_capture_core/tests/snapshot_maps.h"
#include "tests/support/async_wait.h"

#include <QDir>
#include <QStringList>
#include <QVariantMap>
#include <exception>
#include <gtest/gtest.h>
#include <memory>

namespace tarvelo::testing {

// What a task threw ("" when it ended normally).
template <typename T> QCoro::Task<QString> failureOf(QCoro::Task<T> task) {
    // The task is taken by value, so this coroutine's frame keeps it alive across the suspension.
    try {
        co_await task;
    } catch (const std::exception& error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return QString();
}

// One journal line's map as the host sends it.
inline QVariantMap journalEntry(qint64 seq, const QString& rowId, const QString& unit,
                                const QString& context = QStringLiteral("A sentence."),
                                const QString& source = QStringLiteral("ocr")) {
    // capturedAt rises with seq, so entry 2 counts as newer than entry 1 in lists sorted newest
    // first.
    return {{QStringLiteral("seq"), seq},
            {QStringLiteral("clientRowId"), rowId},
            {QStringLiteral("installId"), QStringLiteral("INSTALL-1")},
            {QStringLiteral("surfaceUnit"), unit},
            {QStringLiteral("targetLanguage"), QStringLiteral("en")},
            {QStringLiteral("contextText"), context},
            {QStringLiteral("source"), source},
            {QStringLiteral("capturedAt"), qint64(1700000000000) + seq}};
}

// A fresh, empty module folder for every test, and the plug-in client over engine channels
// whose fake host end keeps a journal and answers "entries after" from it.
class CaptureRepositoryTest : public ::testing::Test {
protected:
    CaptureRepositoryTest() {
        QDir(platform::app_paths::moduleFolder()).removeRecursively();
        std::tie(hostEnd, moduleEnd) = engine::InProcessMessenger::createPair();
        host = std::make_shared<capture_native::testing::FakeHost>(*hostEnd);
        host->openSnapshotStream(host);
        // The host reads this member on later requests too, so tests may append to it or replace
        // its content afterwards.
        host->serveJournal(journal);
        host->answerWith(QStringLiteral("installId"), QStringLiteral("INSTALL-1"));
        capture_native::CaptureNativePlatform::setInstance(
            std::make_unique<capture_native::MethodChannelCaptureNative>(*moduleEnd));
    }
    ~CaptureRepositoryTest() override {
        // The installed client was built on moduleEnd, so it is removed before the members are
        // destroyed.
        capture_native::CaptureNativePlatform::setInstance(nullptr);
    }

    static QString moduleFile(const QString& name) {
        return QDir(platform::app_paths::moduleFolder()).filePath(name);
    }

    // The afterSeq of every journal request, in order.
    QStringList journalRequests() const {
        QStringList asked;
        // A call recorded with "afterSeq:500," yields "500", the text up to the next comma.
        for (const QString& call : host->calls)
            if (call.startsWith(QStringLiteral("journalEntries ")))
                asked << call.section(QStringLiteral("afterSeq:"), 1).section(u',', 0, 0);
        return asked;
    }
    int callsOf(const QString& method) const {
        int count = 0;
        // Comparing the whole first word keeps a method whose name merely begins the same from
        // being counted.
        for (const QString& call : host->calls)
            count += call.section(u' ', 0, 0) == method ? 1 : 0;
        return count;
    }

    QVariantList journal;
    std::unique_ptr<engine::InProcessMessenger> hostEnd;
    std::unique_ptr<engine::InProcessMessenger> moduleEnd;
    // Built on hostEnd, so it is declared after the messengers and released before them.
    std::shared_ptr<capture_native::testing::FakeHost> host;
};

} // namespace tarvelo::testing
