#pragma once

#include "tests/e2e/accessibility_tree.h"
#include "tests/e2e/host_process.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarvelo::e2e {

// A new user on a fresh machine: nothing but the fake backend, seeded with `seed`. The host
// launches against it and its main window is read as a screen reader reads it.
class FreshMachine : public ::testing::Test {
protected:
    explicit FreshMachine(const char* seed = "{}")
        : _seed(seed) {}
    void SetUp() override { ASSERT_TRUE(backend.start(_seed, folder.path())); }

    // Launches `host` and answers its main window's X id, or none; `tree` is that window.
    QString launch(HostProcess& host);
    void expectText(const AccessibleObject& window, const QString& text);

    QTemporaryDir folder;
    FakeBackendProcess backend;
    AccessibleObject tree;

private:
    const char* _seed;
};

} // namespace tarvelo::e2e
