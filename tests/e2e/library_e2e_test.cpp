#include "capture_native/host/capture/journal/capture_journal.h"
#include "tests/e2e/desktop.h"
#include "tests/e2e/host_process.h"
#include "tests/support/async_wait.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvelo::e2e;
using tarvelo::testing::waitUntil;

namespace {

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
const QString kEmail = QStringLiteral("reader@example.com");
const QString kWord = QStringLiteral("lantern");
const QString kSentence = QStringLiteral("The old lantern glowed softly by the open window.");

// The reader's account holds the word already, its card due since yesterday; the word was
// saved on this computer too, before signing in.
QByteArray seed() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QJsonObject fsrs{{QStringLiteral("stability"), 2.0},
                           {QStringLiteral("difficulty"), 5.0},
                           {QStringLiteral("due_at"), now - kDayMs},
                           {QStringLiteral("last_review_at"), now - 3 * kDayMs},
                           {QStringLiteral("reps"), 2},
                           {QStringLiteral("lapses"), 0},
                           {QStringLiteral("state"), QStringLiteral("review")}};
    const QJsonObject word{{QStringLiteral("id"), QStringLiteral("word-lantern")},
                           {QStringLiteral("surface_unit"), kWord},
                           {QStringLiteral("target_language"), QStringLiteral("en")},
                           {QStringLiteral("fsrs"), fsrs}};
    const QJsonObject account{{QStringLiteral("id"), QStringLiteral("user-reader")},
                              {QStringLiteral("email"), kEmail},
                              {QStringLiteral("provider"), QStringLiteral("email")},
                              {QStringLiteral("words"), QJsonArray{word}}};
    const QJsonObject sense{{QStringLiteral("pos"), QStringLiteral("noun")},
                            {QStringLiteral("gloss"), QStringLiteral("a lamp in a case")}};
    const QJsonObject reading{{QStringLiteral("ipaUs"), QString()},
                              {QStringLiteral("ipaUk"), QString()},
                              {QStringLiteral("senses"), QJsonArray{sense}}};
    const QJsonObject explanation{{QStringLiteral("summary"), QString()},
                                  {QStringLiteral("origin"), QJsonValue::Null},
                                  {QStringLiteral("readings"), QJsonArray{reading}}};
    return QJsonDocument(
               QJsonObject{{QStringLiteral("accounts"), QJsonArray{account}},
                           {QStringLiteral("explanations"), QJsonObject{{kWord, explanation}}}})
        .toJson(QJsonDocument::Compact);
}

// What the host finds in its journal when it starts: one capture saved while signed out.
void journalTheWord() {
    tarvelo::host::CaptureJournal journal;
    const qint64 start = kSentence.indexOf(kWord);
    const QVariantMap saved = journal.append(kWord, QStringLiteral("en"), QStringLiteral("ocr"),
                                             QDateTime::currentMSecsSinceEpoch(), kSentence,
                                             QStringLiteral("en"), start, start + kWord.size());
    ASSERT_TRUE(saved.contains(QStringLiteral("seq")))
        << saved.value("error").toString().toStdString();
}

struct Request {
    QString method;
    QString target;
    QJsonValue body;
};

// The requests the fake backend logged, oldest first.
QList<Request> receivedRequests(const QString& logFile) {
    QFile file(logFile);
    QList<Request> requests;
    if (!file.open(QIODevice::ReadOnly))
        return requests;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        if (entry.isEmpty())
            continue;
        const QByteArray body = entry.value(QStringLiteral("body")).toString().toUtf8();
        requests << Request{entry.value(QStringLiteral("method")).toString(),
                            entry.value(QStringLiteral("target")).toString(),
                            body.isEmpty() ? QJsonValue() : QJsonDocument::fromJson(body).object()};
    }
    return requests;
}

// The real host signed out, its journal holding a word, the fake backend program behind it.
class Library : public ::testing::Test {
protected:
    void SetUp() override {
        seedUserDefaults({{QStringLiteral("tarvelo.onboardingComplete"), true},
                          {QStringLiteral("tarvelo.screenCaptureAllowed"), true}});
        journalTheWord();
        const QString seedFile = folder.filePath(QStringLiteral("seed.json"));
        QFile file(seedFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(seed());
        file.close();
        requestLog = folder.filePath(QStringLiteral("requests.jsonl"));
        ASSERT_TRUE(backend.start(seedFile, requestLog));
        host.setEnvironment(QStringLiteral("TARVELO_API_BASE_URL"), backend.baseUrl());
        ASSERT_TRUE(host.start());
        ASSERT_TRUE(host.waitForLog(QStringLiteral("Tarvelo: started;")))
            << host.log().toStdString();
        mainWindow = waitForWindow(QStringLiteral("^Tarvelo$"));
        ASSERT_FALSE(mainWindow.isEmpty()) << "no main window";
    }

    // Waits until the backend received a request of `method` to `path` whose body passes
    // `matches`.
    bool waitForRequest(const QString& method, const QString& path,
                        const std::function<bool(const QJsonObject&)>& matches) {
        return waitUntil(
            [&] {
                for (const Request& request : receivedRequests(requestLog)) {
                    if (request.method == method && request.target.startsWith(path) &&
                        matches(request.body.toObject()))
                        return true;
                }
                return false;
            },
            std::chrono::seconds(10));
    }

    QString requestsText() const {
        QStringList lines;
        for (const Request& request : receivedRequests(requestLog))
            lines << request.method + u' ' + request.target;
        return lines.join(u'\n');
    }

    void expectText(const QString& text) {
        QString seen;
        EXPECT_TRUE(waitForText(mainWindow, text, &seen))
            << "wanted: " << text.toStdString() << "\nseen:\n"
            << seen.toStdString() << "\n"
            << host.log().toStdString();
    }

    // Clicks the first place where `text` stands light on a dark ground: a filled button,
    // not the same words in the page's text.
    bool clickButton(const QString& text) {
        const QStringList wanted = text.split(u' ');
        for (const ScreenLine& line : readWindowText(mainWindow, TextShade::LightOnDark)) {
            for (qsizetype first = 0; first + wanted.size() <= line.words.size(); ++first) {
                bool matches = true;
                for (qsizetype i = 0; i < wanted.size() && matches; ++i)
                    matches = line.words[first + i].first.startsWith(wanted[i]);
                if (matches)
                    return clickAt(line.words[first]
                                       .second.united(line.words[first + wanted.size() - 1].second)
                                       .center());
            }
        }
        return false;
    }

    bool typeText(const QString& text) {
        return xdotool(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
    }

    QTemporaryDir folder;
    QString requestLog;
    FakeBackendProcess backend;
    HostProcess host;
    QString mainWindow;
};

} // namespace

TEST_F(Library, ALocalWordIsSyncedToTheAccountAndItsDueCardIsReviewed) {
    // The word saved while signed out is drained from the journal and listed.
    ASSERT_TRUE(pressKeys(QStringLiteral("alt+b")));
    expectText(QStringLiteral("1 word and phrase"));
    expectText(QStringLiteral("on this device"));
    expectText(kWord);

    // Signing in by e-mail from the Word Book's dialog.
    ASSERT_TRUE(
        waitUntil([&] { return clickButton(QStringLiteral("Sign in")); }, std::chrono::seconds(10)))
        << windowText(mainWindow).toStdString();
    expectText(QStringLiteral("Continue with email"));
    ASSERT_TRUE(clickText(mainWindow, QStringLiteral("Continue with email")))
        << windowText(mainWindow).toStdString();
    expectText(QStringLiteral("you@example.com"));
    ASSERT_TRUE(clickText(mainWindow, QStringLiteral("you@example.com")))
        << windowText(mainWindow).toStdString();
    ASSERT_TRUE(typeText(kEmail));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    expectText(QStringLiteral("Enter the 6-digit code"));
    ASSERT_TRUE(typeText(QStringLiteral("123456")));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));

    // Signed in, the word on this computer waits for "Sync".
    expectText(QStringLiteral("1 word on this device isn't in your account yet"));
    ASSERT_TRUE(clickButton(QStringLiteral("Sync"))) << windowText(mainWindow).toStdString();
    expectText(QStringLiteral("Synced 1 word to your account."));
    EXPECT_TRUE(waitForRequest(
        QStringLiteral("POST"), QStringLiteral("/words/claim"),
        [](const QJsonObject& body) {
            const QJsonArray rows = body.value(QStringLiteral("rows")).toArray();
            return rows.size() == 1 &&
                   rows[0].toObject().value(QStringLiteral("surface_unit")) == kWord &&
                   rows[0].toObject()
                           .value(QStringLiteral("context"))
                           .toObject()
                           .value(QStringLiteral("text")) == kSentence;
        }))
        << requestsText().toStdString();

    // The account's card is due: flipped with Space and rated "Good" with 3, it ends the set.
    ASSERT_TRUE(pressKeys(QStringLiteral("alt+r")));
    expectText(QStringLiteral("Do you know this word"));
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), mainWindow}));
    ASSERT_TRUE(pressKeys(QStringLiteral("space")));
    expectText(QStringLiteral("Good"));
    ASSERT_TRUE(pressKeys(QStringLiteral("3")));
    expectText(QStringLiteral("That's the set."));
    EXPECT_TRUE(waitForRequest(QStringLiteral("POST"), QStringLiteral("/review"),
                               [](const QJsonObject& body) {
                                   return body.value(QStringLiteral("word_id")) ==
                                              QStringLiteral("word-lantern") &&
                                          body.value(QStringLiteral("rating")) == 3;
                               }))
        << requestsText().toStdString();

    EXPECT_EQ(host.terminate(), 0) << host.log().toStdString();
}
