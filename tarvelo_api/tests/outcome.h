#pragma once

#include "tarvelo_api/src/errors.h"
#include "tests/support/async_wait.h"

#include <QCoroTask>
#include <exception>
#include <optional>
#include <string>

namespace tarvelo::testing {

// How one awaited call ended: its value, or the exception it threw.
template <typename T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr failure;

    // The ApiException it failed with, if that is how it failed.
    std::optional<api::ApiException> apiError() const {
        try {
            if (failure)
                std::rethrow_exception(failure);
        } catch (const api::ApiException& e) {
            return e;
        } catch (...) {
        }
        return std::nullopt;
    }
    // The text of any failure that is not an ApiException; empty otherwise.
    std::string otherFailure() const {
        try {
            if (failure)
                std::rethrow_exception(failure);
        } catch (const api::ApiException&) {
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
};

struct Done {};

template <typename T> QCoro::Task<Outcome<T>> capture(QCoro::Task<T> task) {
    Outcome<T> outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

inline QCoro::Task<Outcome<Done>> capture(QCoro::Task<void> task) {
    Outcome<Done> outcome;
    try {
        co_await std::move(task);
        outcome.value = Done{};
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

// Runs `task` to its end on the event loop and answers how it ended.
template <typename T> Outcome<T> outcomeOf(QCoro::Task<T> task) {
    return awaitTask(capture(std::move(task))).value_or(Outcome<T>{});
}

inline Outcome<Done> outcomeOf(QCoro::Task<void> task) {
    return awaitTask(capture(std::move(task))).value_or(Outcome<Done>{});
}

} // namespace tarvelo::testing
