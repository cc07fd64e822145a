/*
 * Drives the export dialog through accessible controls and key presses, and reads back the notes
 * of a saved deck. exportWordBook opens the dialog, picks the format, gives the path to the save
 * window and waits for the spoken result before it closes the dialog. deckNotes unzips a package
 * from a path and queries the collection inside it. It does not wait for the file, so the export
 * has to finish first.
 */
#include "tests/e2e/word_book_export.h"

#include "tarvelo_app_core/src/anki/tests/deck_package_reader.h"
#include "tests/e2e/accessible_pointer.h"
#include "tests/e2e/desktop.h"

#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>

namespace tarvelo::e2e {

void exportWordBook(const AccessibleObject& tree, const HostProcess& host, ExportFormat format,
                    const QString& path) {
    const bool csv = format == ExportFormat::csv;
    QString why;
    // A failed ASSERT returns from this function only, so the calling test runs on unless it
    // checks for fatal failures itself.
    ASSERT_TRUE(clickControl(tree, button(QStringLiteral("Export")), &why)) << why.toStdString();
    ASSERT_FALSE(
        waitForControl(tree, {QStringLiteral("dialog"), QStringLiteral("Export Word Book")})
            .isNull())
        << spokenText(tree).toStdString();
    ASSERT_TRUE(clickControl(
        tree,
        {QStringLiteral("radio button"), csv ? QStringLiteral("CSV") : QStringLiteral("Anki deck")},
        &why))
        << why.toStdString();
    EXPECT_ALL_CONTROLS_NAMED(tree);
    ASSERT_TRUE(clickControl(
        tree, button(csv ? QStringLiteral("Export CSV") : QStringLiteral("Export deck")), &why))
        << why.toStdString();
    const QString saveDialog = waitForWindow(QStringLiteral("Save"));
    ASSERT_FALSE(saveDialog.isEmpty()) << host.log().toStdString();
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), saveDialog}));
    // Selecting everything first makes the typed path replace whatever name the save window
    // already holds.
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(typeText(path));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    QString seen;
    EXPECT_TRUE(waitForSpokenText(tree, QStringLiteral("Word Book exported"), &seen))
        << seen.toStdString() << host.log().toStdString();
    const AccessibleObject dialog =
        findControl(tree, {QStringLiteral("dialog"), QStringLiteral("Export Word Book")});
    // Both texts count a single item, so the Word Book must export exactly one.
    const QString savedKind = csv ? QStringLiteral("1 word and phrase") : QStringLiteral("1 card");
    EXPECT_TRUE(waitForSpokenText(dialog, savedKind)) << spokenText(dialog).toStdString();
    ASSERT_TRUE(clickControl(tree, button(QStringLiteral("Done")), &why)) << why.toStdString();
    EXPECT_TRUE(waitForSpokenTextGone(tree, QStringLiteral("Word Book exported")))
        << spokenText(tree).toStdString();
}

QStringList deckNotes(const QString& path) {
    QFile deck(path);
    if (!deck.open(QIODevice::ReadOnly))
        return {};
    const std::vector<app_core::testing::PackageMember> members =
        app_core::testing::unzipPackage(deck.readAll());
    // Matching by prefix accepts collection.anki2 as well as collection.anki21; the first such
    // member in the package is used.
    const auto collection = std::find_if(members.begin(), members.end(), [](const auto& member) {
        return member.name.startsWith(QStringLiteral("collection.anki"));
    });
    if (collection == members.end())
        return {};
    return app_core::testing::Collection(collection->bytes).rows("select flds from notes");
}

} // namespace tarvelo::e2e
