/*
 * Runs the tests under a QCoreApplication, with the isolated world built before it and destroyed
 * after it.
 */
#include "tests/support/isolated_world.h"

#include <QCoreApplication>
#include <gmock/gmock.h>

int main(int argc, char** argv) {
    tarvelo::testing::IsolatedWorld world;
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
