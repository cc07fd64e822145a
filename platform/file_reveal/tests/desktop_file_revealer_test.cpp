#include "platform/file_reveal/desktop_file_revealer.h"
#include "platform/url_opener/fake_url_opener.h"
#include "tests/support/async_wait.h"
#include "tests/support/private_bus.h"

#include <QDBusConnection>
#include <QProcess>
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
    void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
};

} // namespace

TEST(DesktopFileRevealer, TheFileManagerSelectsTheFile) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
    QDBusConnection managerBus = bus.connect(QStringLiteral("manager"));
    FileManager manager;
    ASSERT_TRUE(managerBus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                          QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(managerBus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    FakeUrlOpener opener;
    DesktopFileRevealer revealer(opener, bus.connect(QStringLiteral("app")));

    std::optional<bool> shown;
    revealer.reveal(QStringLiteral("/home/user/My Words/tarvelo.apkg"),
                    [&](bool answer) { shown = answer; });

    ASSERT_TRUE(waitUntil([&] { return shown.has_value(); }));
    EXPECT_TRUE(*shown);
    EXPECT_EQ(manager.shown,
              QStringList{QStringLiteral("file:///home/user/My Words/tarvelo.apkg")});
    tarvelo::testing::drainEvents();
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST(DesktopFileRevealer, WithoutAFileManagerTheFolderOpensAndSaysWhetherItDid) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens ? "the opener takes the folder" : "nothing opens the folder");
        FakeUrlOpener opener;
        opener.succeeds = opens;
        DesktopFileRevealer revealer(opener, bus.connect(QStringLiteral("app")));

        std::optional<bool> shown;
        revealer.reveal(QStringLiteral("/home/user/exports/tarvelo-export.csv"),
                        [&](bool answer) { shown = answer; });

        ASSERT_TRUE(waitUntil([&] { return shown.has_value(); }));
        EXPECT_EQ(*shown, opens);
        EXPECT_EQ(opener.opened,
                  QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/user/exports"))});
    }
}

TEST(DesktopFileRevealer, WithoutASessionBusTheFolderOpensAtOnce) {
    FakeUrlOpener opener;
    DesktopFileRevealer revealer(opener, QDBusConnection(QStringLiteral("no bus")));
    std::optional<bool> shown;
    revealer.reveal(QStringLiteral("/tmp/x/tarvelo.apkg"), [&](bool answer) { shown = answer; });
    EXPECT_EQ(shown, std::optional<bool>(true));
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/x"))});
}

#include "desktop_file_revealer_test.moc"
