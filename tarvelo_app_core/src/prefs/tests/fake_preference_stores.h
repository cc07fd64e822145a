#pragma once

#include "tarvelo_app_core/src/prefs/appearance_store.h"
#include "tarvelo_app_core/src/prefs/language_prefs_store.h"

#include <QCoroSignal>
#include <QList>
#include <QObject>
#include <memory>
#include <stdexcept>

namespace tarvelo::app_core::testing {

// Holds back the fake's calls until opened.
class Gate : public QObject {
    Q_OBJECT
public:
    void open() {
        _open = true;
        Q_EMIT opened();
    }
    bool isOpen() const { return _open; }

Q_SIGNALS:
    void opened();

private:
    bool _open = false;
};

// A store in memory that records every write in call order, can fail either call, and can
// hold its calls back behind a gate, like a slow disk.
template <typename Interface, typename Value> class FakeStore : public Interface {
public:
    explicit FakeStore(Value initial = Value{})
        : stored(std::move(initial)) {}

    QCoro::Task<Value> read() override {
        ++reads;
        co_await passGate();
        if (failRead)
            throw std::runtime_error("fake read failure");
        co_return Value(stored); // QCoro 0.8 would move from the member itself
    }

    QCoro::Task<void> write(Value value) override {
        writes.append(value);
        co_await passGate();
        if (failWrite)
            throw std::runtime_error("fake write failure");
        stored = std::move(value);
    }

    // Calls from now on wait until the returned gate opens.
    Gate& hold() {
        _gate = std::make_shared<Gate>();
        return *_gate;
    }

    Value stored;
    QList<Value> writes;
    int reads = 0;
    bool failRead = false;
    bool failWrite = false;

private:
    QCoro::Task<void> passGate() {
        const std::shared_ptr<Gate> gate = _gate;
        if (gate && !gate->isOpen())
            co_await qCoro(gate.get(), &Gate::opened);
    }

    std::shared_ptr<Gate> _gate;
};

using FakeLanguagePrefsStore = FakeStore<LanguagePrefsStore, LanguagePrefs>;
using FakeAppearanceStore = FakeStore<AppearanceStore, AppearanceMode>;

} // namespace tarvelo::app_core::testing
