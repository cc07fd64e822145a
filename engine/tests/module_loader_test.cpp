/*
 * Walks through the loader's failure points in the order it checks them, one table row each, with
 * the engine as the module host.
 */
#include "engine/engine.h"
#include "engine/module_loader.h"
#include "platform/url_opener/fake_url_opener.h"

#include <gtest/gtest.h>

using namespace tarvelo::engine;

TEST(ModuleLoader, BrokenModulesGiveAClearError) {
    Engine engine(std::make_unique<tarvelo::platform::FakeUrlOpener>());
    // TEST_MODULES_DIR must be defined as a string literal, because the CMakeCache.txt row joins
    // it to another literal at compile time.
    const QString modules = QStringLiteral(TEST_MODULES_DIR);
    struct Case {
        const char* name;
        QString path;
        const char* says;
    };
    const Case cases[] = {
        {"relative path", QStringLiteral("libtarvelo_app.so"), "is not absolute"},
        {"missing file", modules + QStringLiteral("/libmissing.so"), "does not exist"},
        {"not a library", QStringLiteral(TEST_MODULES_DIR "/../CMakeCache.txt"),
         "cannot be loaded"},
        {"no entry", modules + QStringLiteral("/libtarvelo_engine_test_module_no_entry.so"),
         "has no entry tarvelo_module_create"},
        {"no view", modules + QStringLiteral("/libtarvelo_engine_test_module_no_view.so"),
         "made no view"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new loader for each row, so none starts with the library name of the row before.
        ModuleLoader loader;
        const ModuleLoader::Result result = loader.load(c.path, engine);
        EXPECT_EQ(result.rootView, nullptr);
        EXPECT_TRUE(result.error.contains(QLatin1String(c.says))) << result.error.toStdString();
    }
}
