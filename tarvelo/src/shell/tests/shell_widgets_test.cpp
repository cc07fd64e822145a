#include "engine/in_process_messenger.h"
#include "engine/module_host.h"
#include "platform/url_opener/fake_url_opener.h"
#include "tarvelo/src/shell/agent_home.h"
#include "tarvelo/src/shell/capture_shortcut_scope.h"
#include "tarvelo/src/shell/destination_row.h"
#include "tarvelo/src/shell/surface_navigator.h"
#include "tarvelo/src/shell/tarvelo_app.h"
#include "tarvelo/src/surface_hosts/palette_watch.h"
#include "tests/support/async_wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarvelo;
using app_core::design::OnboardingPalette;
using tarvelo::testing::waitUntil;

namespace {

QCoro::Task<qint64> count(qint64 value) {
    co_return value;
}

QCoro::Task<QMap<QString, QString>> shortcuts() {
    co_return QMap<QString, QString>{{QStringLiteral("capture"), QStringLiteral("Alt+E")},
                                     {QStringLiteral("review"), QStringLiteral("Alt+R")}};
}

class IdleModuleHost : public engine::ModuleHost {
public:
    engine::BinaryMessenger& messenger() override { return *_ends.second; }
    platform::UrlOpener& urlOpener() override { return _urlOpener; }
    QString appVersion() const override { return QStringLiteral("1.0"); }

private:
    std::pair<std::unique_ptr<engine::InProcessMessenger>,
              std::unique_ptr<engine::InProcessMessenger>>
        _ends = engine::InProcessMessenger::createPair();
    platform::FakeUrlOpener _urlOpener;
};

} // namespace

TEST(TarveloApp, SpeaksEnglishOfTheUnitedStates) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    IdleModuleHost host;
    { TarveloApp app(host); }
    EXPECT_EQ(QLocale().name(), QStringLiteral("en_US"));
}

TEST(AgentHome, ShowsTheCountsAndCapsAndOpensTheRowsSurfaces) {
    QStringList opened;
    CaptureShortcutScope scope;
    auto* home = new AgentHome(AgentHome::Dependencies{
        .signedIn = true,
        .openSurface = [&](const QString& surface) { opened << surface; },
        .wordCount = [] { return count(5); },
        .dueCount = [] { return count(3); },
        .shortcuts = shortcuts,
    });
    scope.setChild(home);
    scope.resize(720, 540);
    scope.show();
    ASSERT_TRUE(waitUntil([&] {
        return home->statusText() == QStringLiteral("5 words kept   \u00b7   3 due today");
    }));
    ASSERT_TRUE(waitUntil([&] { return !home->row(QStringLiteral("review"))->caps().isEmpty(); }));
    EXPECT_EQ(home->row(QStringLiteral("review"))->caps(), (QStringList{"Alt", "R"}));
    // No shortcut for the Word Book: no caps; Settings always reads Ctrl and ",".
    EXPECT_TRUE(home->row(QStringLiteral("wordBook"))->caps().isEmpty());
    EXPECT_EQ(home->row(QStringLiteral("settings"))->caps(), (QStringList{"Ctrl", ","}));
    EXPECT_EQ(home->captureCaps(), (QStringList{"Alt", "E"}));
    scope.setDisplay(QStringLiteral("Ctrl+Shift+K"));
    EXPECT_EQ(home->captureCaps(), (QStringList{"Ctrl", "Shift", "K"}));

    // A click anywhere in the row, its empty middle too.
    DestinationRow* wordBook = home->row(QStringLiteral("wordBook"));
    QTest::mouseClick(wordBook, Qt::LeftButton, {},
                      QPoint(wordBook->width() / 2, wordBook->height() / 2));
    EXPECT_EQ(opened, QStringList{QStringLiteral("wordBook")});

    // Signed out: the counts go and come back local, without a due part.
    home->setSignedIn(false, [] { return count(0); }, {});
    EXPECT_EQ(home->statusText(), QString());
    tarvelo::testing::drainEvents();
    EXPECT_EQ(home->statusText(), QString());
}

TEST(AgentHome, FollowsTheApplicationPaletteWithABlend) {
    CaptureShortcutScope scope;
    auto* home = new AgentHome(AgentHome::Dependencies{});
    scope.setChild(home);
    scope.resize(720, 540);
    scope.show();
    const auto ground = [home] { return home->palette().color(QPalette::Window); };
    EXPECT_EQ(ground(), OnboardingPalette::light().background);

    QList<QColor> seen;
    QObject::connect(&PaletteWatch::live(), &app_core::design::LivePalette::changed, home,
                     [&] { seen << ground(); });
    const QPalette original = QApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    QApplication::setPalette(dark);
    EXPECT_TRUE(waitUntil([&] { return ground() == OnboardingPalette::dark().background; }));
    // The switch passes through colours between the two grounds.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const QColor& colour) {
        return colour != OnboardingPalette::light().background &&
               colour != OnboardingPalette::dark().background;
    }));

    QApplication::setPalette(original);
    EXPECT_TRUE(waitUntil([&] { return ground() == OnboardingPalette::light().background; }));
}

TEST(SurfaceNavigator, RootRoutesShowAtOnceNestedOnesSlideIn) {
    SurfaceNavigator navigator;
    navigator.resize(600, 400);
    auto* home = new QWidget;
    navigator.setFirst(home);
    navigator.show();

    auto* surface = new QWidget;
    navigator.push(surface, rootSurfaceRoute());
    EXPECT_EQ(surface->pos(), QPoint(0, 0));
    EXPECT_FALSE(home->isVisible());

    auto* page = new QWidget;
    QElapsedTimer clock;
    clock.start();
    navigator.push(page, nestedSurfaceRoute());
    EXPECT_EQ(page->x(), 600);
    ASSERT_TRUE(waitUntil([&] { return page->x() == 0 && !surface->isVisible(); }));
    EXPECT_GE(clock.elapsed(), 200);

    QPointer<QWidget> leaving = page;
    navigator.pop();
    EXPECT_TRUE(surface->isVisible());
    ASSERT_TRUE(waitUntil([&] { return leaving.isNull() || !leaving->isVisible(); }));
    EXPECT_GE(clock.elapsed(), 450);

    navigator.popToFirst();
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_TRUE(home->isVisible());
}
