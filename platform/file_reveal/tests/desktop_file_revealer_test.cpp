/*
 * Tests both ways of showing a file without touching the user's desktop. A private bus carries a
 * FileManager object for the D-Bus way, and small shell scripts take the place of the folder
 * opener. Each script writes the folder it was given to a file named "asked", which the tests read
 * back after the answer has arrived.
 */
#include "platform/file_reveal/desktop_file_revealer.h"
#include "tests/support/async_wait.h"
#include "tests/support/private_bus.h"

#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <optional>

using namespace tarvelo::platform;
using tarvelo::testing::PrivateBus;
using tarvelo::testing::waitUntil;

namespace {

// A stand-in file manager on a private bus.
class FileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;

public Q_SLOTS:
    // D-Bus finds this slot by its name and parameter types, so both must match the call that
    // reveal sends: a string list, then a string.
    void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
};

} // namespace

TEST(DesktopFileRevealer, TheFileManagerSelectsTheFile) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
    // The manager and the revealer use separate connections, so the call really travels over the
    // bus.
    QDBusConnection managerBus = bus.connect(QStringLiteral("manager"));
    FileManager manager;
    // The object is registered before the service name, so whoever finds the name also finds the
    // object behind it.
    ASSERT_TRUE(managerBus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                          QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(managerBus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    // This opener cannot start, so an answer of true can only have come from the file manager.
    DesktopFileRevealer revealer(bus.connect(QStringLiteral("app")),
                                 QStringLiteral("no-such-opener"));

    std::optional<bool> shown;
    revealer.reveal(QStringLiteral("/home/user/My Words/tarvelo.apkg"),
                    [&](bool answer) { shown = answer; });

    ASSERT_TRUE(waitUntil([&] { return shown.has_value(); }));
    EXPECT_TRUE(*shown);
    // The space stays a space, as QUrl::toString() does not percent-encode it by default.
    EXPECT_EQ(manager.shown,
              QStringList{QStringLiteral("file:///home/user/My Words/tarvelo.apkg")});
}

namespace {

// An opener standing in for xdg-open: it writes the folder it was given and exits with `code`.
QString openerExiting(const QTemporaryDir& folder, int code) {
    // The exit code is part of the name, so scripts for codes 0 and 3 can exist side by side in
    // one folder.
    const QString path = folder.filePath(QStringLiteral("opener-%1").arg(code));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    // The %s belongs to the shell's printf and is left alone by arg(), which fills %1 with the
    // path of "asked" and %2 with the exit code.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > \"%1\"\nexit %2\n")
                     .arg(folder.filePath(QStringLiteral("asked")))
                     .arg(code)
                     .toUtf8());
    // The script must be written out and closed before it is run; Linux refuses to execute a file
    // that is still open for writing.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// An empty result means that no opener has recorded a folder.
QString askedFolder(const QTemporaryDir& folder) {
    QFile asked(folder.filePath(QStringLiteral("asked")));
    return asked.open(QIODevice::ReadOnly) ? QString::fromUtf8(asked.readAll()) : QString();
}

} // namespace

TEST(DesktopFileRevealer, WithoutAFileManagerTheFolderOpensAndSaysWhetherItDid) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
    QTemporaryDir folder;
    struct Case {
        const char* name;
        QString opener;
        bool shown;
    };
    const Case cases[] = {
        {"the opener opens the folder", openerExiting(folder, 0), true},
        // xdg-open finds no handler for folders and says so by its exit.
        {"nothing opens the folder", openerExiting(folder, 3), false},
        {"there is no opener", folder.filePath(QStringLiteral("no-such-opener")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the record left by one case could satisfy the check of the next.
        QFile::remove(folder.filePath(QStringLiteral("asked")));
        // No file manager is registered on this bus, so ShowItems gets an error reply and the
        // opener is tried.
        DesktopFileRevealer revealer(bus.connect(QStringLiteral("app")), c.opener);
        std::optional<bool> shown;
        revealer.reveal(QStringLiteral("/home/user/exports/tarvelo-export.csv"),
                        [&](bool answer) { shown = answer; });
        ASSERT_TRUE(waitUntil([&] { return shown.has_value(); }));
        EXPECT_EQ(*shown, c.shown);
        // In the last case there is no script to run, so there is no recorded folder to compare.
        if (QFileInfo(c.opener).exists()) {
            EXPECT_EQ(askedFolder(folder), QStringLiteral("/home/user/exports"));
        }
    }
}

TEST(DesktopFileRevealer, WithoutASessionBusTheFolderOpens) {
    QTemporaryDir folder;
    // A connection made from a name that was never registered is not connected, so reveal skips
    // D-Bus and goes straight to the opener.
    DesktopFileRevealer revealer(QDBusConnection(QStringLiteral("no bus")),
                                 openerExiting(folder, 0));
    std::optional<bool> shown;
    revealer.reveal(QStringLiteral("/tmp/x/tarvelo.apkg"), [&](bool answer) { shown = answer; });
    ASSERT_TRUE(waitUntil([&] { return shown.has_value(); }));
    EXPECT_TRUE(*shown);
    // The opener is given the file's folder, not the file: /tmp/x for /tmp/x/tarvelo.apkg.
    EXPECT_EQ(askedFolder(folder), QStringLiteral("/tmp/x"));
}

#include "desktop_file_revealer_test.moc"
