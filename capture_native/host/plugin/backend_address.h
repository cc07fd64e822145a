#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace tarvelo::host {

// Where the UI module's backend client finds the backend the host runs on this computer.
// Main thread.
class BackendAddress {
public:
    // Either the base URL or, when there is none, the message to show.
    struct Answer {
        std::optional<QString> baseUrl;
        QString problem;
    };

    virtual ~BackendAddress() = default;
    // `done` runs once, on the main thread: at once when the answer is known, else as soon
    // as the backend is ready or has failed.
    virtual void whenKnown(std::function<void(const Answer&)> done) = 0;
};

} // namespace tarvelo::host
