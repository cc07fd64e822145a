/*
 * Fakes the host side of onboarding with calls whose answers a test sets beforehand or gives
 * later. The controller gets the functions from dependencies(), which lead back into this host, so
 * a test steers a call through its FakeCall fields and reads the counts and the recorded languages
 * afterwards. A held call waits in a queue until release() answers it, and its caller goes on once
 * the event loop runs.
 */
#pragma once

#include "tarvelo/src/onboarding/onboarding_controller.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tarvelo::onboarding::testing {

enum class Answer { yes, no, fail };

// One asynchronous host call: answers at once with `answer`, or, while `hold` is set, stays
// pending until release().
class FakeCall {
public:
    Answer answer = Answer::no;
    bool hold = false;
    int calls = 0;

    FakeCall() = default;
    FakeCall& operator=(FakeCall&&) = default;
    // A call still out fails, so no caller waits on a promise that is gone.
    ~FakeCall() {
        while (!_pending.empty())
            release(Answer::fail);
    }

    QCoro::Task<bool> call() {
        ++calls;
        if (!hold)
            return immediately(answer);
        auto promise = std::make_shared<QPromise<Answer>>();
        promise->start();
        // The queue keeps the promise alive after call() returns; a QPromise destroyed unfinished
        // would cancel the future instead of answering it.
        _pending.push_back(promise);
        return later(promise->future());
    }
    // Yes and no both count as success here, since the bool is dropped; only fail reaches the
    // caller, as an exception.
    QCoro::Task<void> callVoid() { return discard(call()); }

    int pendingCount() const { return int(_pending.size()); }
    // Answers the oldest pending call, so at least one must be out.
    void release(Answer given) {
        auto promise = _pending.front();
        _pending.erase(_pending.begin());
        promise->addResult(given);
        promise->finish();
    }

private:
    static QCoro::Task<bool> immediately(Answer given) {
        if (given == Answer::fail)
            throw std::runtime_error("the host failed");
        co_return given == Answer::yes;
    }
    static QCoro::Task<bool> later(QFuture<Answer> future) {
        const Answer given = co_await future;
        if (given == Answer::fail)
            throw std::runtime_error("the host failed");
        co_return given == Answer::yes;
    }
    static QCoro::Task<void> discard(QCoro::Task<bool> task) { co_await std::move(task); }

    std::vector<std::shared_ptr<QPromise<Answer>>> _pending;
};

// The host and the shell as the onboarding controller sees them.
struct FakeOnboardingHost {
    FakeCall check;
    FakeCall request;
    FakeCall openSettings;
    FakeCall complete;
    FakeCall apply;
    std::vector<app_core::LanguagePrefs> applied;
    // What the host answers of the shortcuts' route; none fails the call.
    std::optional<capture_native::protocol::ShortcutRoute> route =
        capture_native::protocol::ShortcutRoute::X11Keys;

    FakeOnboardingHost() {
        complete.answer = Answer::yes;
        apply.answer = Answer::yes;
    }

    // The lambdas hold a pointer to this host, so it must outlive the controller and stay at its
    // address. Assigning a fresh host over it resets answers and counts and keeps the lambdas
    // valid.
    OnboardingDependencies dependencies() {
        return {
            .checkPermission = [this] { return check.call(); },
            .requestPermission = [this] { return request.call(); },
            .openSettings = [this] { return openSettings.callVoid(); },
            .complete = [this] { return complete.callVoid(); },
            .applyLanguages =
                [this](app_core::LanguagePrefs prefs) {
                    // Recorded before the answer, so held and failed calls show up too.
                    applied.push_back(prefs);
                    return apply.callVoid();
                },
            .loadShortcutRoute = [this] { return answerRoute(route); },
        };
    }

private:
    static QCoro::Task<capture_native::protocol::ShortcutRoute>
    answerRoute(std::optional<capture_native::protocol::ShortcutRoute> route) {
        if (!route)
            throw std::runtime_error("the host failed");
        co_return *route;
    }
};

} // namespace tarvelo::onboarding::testing
