/*
 * Tests the small design widgets and the palette behind them, partly through their measuring and
 * colour functions and partly by rendering to an image and counting or probing pixels. The primary
 * button tests send synthetic mouse events and, where the press animates, wait for it before they
 * compare. Expected colours are taken from the light palette wherever a LivePalette is built
 * without arguments.
 */
#include "platform/appearance/desktop_appearance.h"
#include "tarvelo_app_core/src/design/key_cap.h"
#include "tarvelo_app_core/src/design/key_combo.h"
#include "tarvelo_app_core/src/design/lang_name.h"
#include "tarvelo_app_core/src/design/live_palette.h"
#include "tarvelo_app_core/src/design/primary_button.h"
#include "tarvelo_app_core/src/design/quiet_button.h"
#include "tarvelo_app_core/src/design/step_dots.h"
#include "tarvelo_app_core/src/design/tests/widget_events.h"
#include "tarvelo_app_core/src/design/vesk_mark.h"
#include "tarvelo_app_core/src/design/wordmark.h"
#include "tests/support/async_wait.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QPainter>
#include <gtest/gtest.h>

namespace tarvelo::app_core::design {
namespace {

using testing::click;
using testing::mouse;
using testing::paintedPixels;
using testing::pixelsNear;

const OnboardingPalette& light = OnboardingPalette::light();
const OnboardingPalette& dark = OnboardingPalette::dark();

TEST(LangName, LooksUpIgnoringCaseAndUpperCasesUnknownCodes) {
    // A bare zh means the simplified name; an unknown code such as pt-br comes back as PT-BR, and
    // an empty one stays empty.
    struct Case {
        const char* code;
        const char* name;
    } cases[] = {
        {"en", "English"},       {"EN", "English"}, {"zh", "简体中文"}, {"zh-Hans", "简体中文"},
        {"zh-Hant", "繁體中文"}, {"ko", "한국어"},  {"pt-br", "PT-BR"}, {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(langName(QString::fromUtf8(c.code)), QString::fromUtf8(c.name));
    }
}

TEST(Palette, FollowsTheLightnessOfTheQtPalette) {
    EXPECT_FALSE(light.isDark);
    EXPECT_TRUE(dark.isDark);
    EXPECT_EQ(light.accent, QColor::fromRgba(0xFF644A40));
    // Alpha comes first in the hex value: 0x2E is 46 of 255, about 18 % opaque.
    EXPECT_EQ(dark.tint, QColor::fromRgba(0x2EE6C49B));
    // A QPalette built from one button colour derives its other roles from it, so a dark grey
    // gives a dark window colour.
    EXPECT_TRUE(OnboardingPalette::of(QPalette(QColor(0x30, 0x30, 0x30))).isDark);
    EXPECT_FALSE(OnboardingPalette::of(QPalette(QColor(0xef, 0xef, 0xef))).isDark);
}

TEST(Palette, FollowsTheAppliedAppearance) {
    // The application palette is global; it is put back at the end so that later tests start from
    // the same one.
    const QPalette before = QGuiApplication::palette();
    // No session bus: the appearance decides from its mode and the platform palette alone.
    platform::DesktopAppearance appearance(QDBusConnection(QStringLiteral("none")));
    appearance.apply(platform::AppearanceMode::Dark);
    EXPECT_TRUE(OnboardingPalette::of(QGuiApplication::palette()).isDark);
    appearance.apply(platform::AppearanceMode::Light);
    EXPECT_FALSE(OnboardingPalette::of(QGuiApplication::palette()).isDark);
    appearance.apply(platform::AppearanceMode::System);
    // What System gives depends on the machine, so the test compares the two answers instead of
    // expecting light or dark.
    EXPECT_EQ(OnboardingPalette::of(QGuiApplication::palette()).isDark, appearance.isDark());
    QGuiApplication::setPalette(before);
}

TEST(Palette, TextStylesCarryTheirDefaults) {
    const TextStyle body = light.body(16);
    EXPECT_EQ(body.color, light.ink2);
    EXPECT_DOUBLE_EQ(body.lineHeight, 1.55);
    EXPECT_EQ(body.font.families().first(), QStringLiteral("Charter"));
    EXPECT_EQ(body.font.pixelSize(), 16);

    const TextStyle chrome = dark.chrome(13);
    EXPECT_EQ(chrome.color, dark.ink);
    EXPECT_EQ(chrome.font.weight(), QFont::Medium);
    EXPECT_DOUBLE_EQ(chrome.lineHeight, 1.3);

    const TextStyle display = light.display(light.ink, 20);
    EXPECT_EQ(display.font.families().first(), QStringLiteral("Fraunces"));
    // Qt keeps letter spacing in 1/64 px.
    EXPECT_NEAR(display.font.letterSpacing(), -0.42, 1.0 / 64);

    EXPECT_EQ(light.mono(light.ink, 12).font.styleHint(), QFont::Monospace);
}

TEST(KeyCap, OneCodePointIsSquareLongerLabelsArePadded) {
    // The emoji "🅰" is one code point but two UTF-16 units, so a test on QString::size() alone
    // would wrongly pad it.
    struct Case {
        const char* label;
        bool square;
    } cases[] = {{"⌥", true}, {"E", true}, {"🅰", true}, {"Space", false}, {"Ctrl", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString label = QString::fromUtf8(c.label);
        const QSizeF size = ObKeyCap::capSize(light, label);
        EXPECT_EQ(size.height(), 24);
        if (c.square) {
            EXPECT_EQ(size.width(), 24);
        } else {
            // The label's own width plus 14 px in all, with 24 px as the floor; the last check
            // makes sure the floor is not what gave the match.
            const qreal text = light.mono(light.ink, 12).metrics().horizontalAdvance(label);
            EXPECT_DOUBLE_EQ(size.width(), qMax(24.0, text + 14));
            EXPECT_GT(size.width(), 24);
        }
    }
}

TEST(KeyCombo, JoinersAreTextAndTheRowOnlyShrinks) {
    LivePalette palette;
    EXPECT_TRUE(ObKeyCombo::isJoiner(QStringLiteral("+")));
    EXPECT_TRUE(ObKeyCombo::isJoiner(QStringLiteral("then")));
    EXPECT_TRUE(ObKeyCombo::isJoiner(QStringLiteral("·")));
    EXPECT_FALSE(ObKeyCombo::isJoiner(QStringLiteral("Alt")));

    ObKeyCombo combo(palette, {QStringLiteral("Alt"), QStringLiteral("+"), QStringLiteral("E")});
    const QSizeF natural = combo.naturalSize();
    // The expected width adds up the Alt cap, the joiner with 7 px on both sides and the 24 px
    // square for E, plus 2 px for each cap.
    const qreal joiner = light.chrome(13).metrics().horizontalAdvance(QStringLiteral("+"));
    EXPECT_DOUBLE_EQ(natural.width(), ObKeyCap::capSize(light, QStringLiteral("Alt")).width() + 2 +
                                          7 + joiner + 7 + 24 + 2);

    combo.resize(qCeil(natural.width()) * 3, qCeil(natural.height()) * 3);
    EXPECT_DOUBLE_EQ(combo.scale(), 1.0);
    // Rounding to whole pixels moves the ratio slightly off one half, hence the tolerance.
    combo.resize(qRound(natural.width() / 2), qCeil(natural.height()));
    EXPECT_NEAR(combo.scale(), 0.5, 0.01);
}

TEST(StepDots, CurrentIsAccentEarlierFadedLaterHairline) {
    LivePalette palette;
    ObStepDots dots(palette, 5, 2);
    QColor faded = light.accent;
    faded.setAlphaF(0.42);
    EXPECT_EQ(dots.dotColor(0).rgba(), faded.rgba());
    EXPECT_EQ(dots.dotColor(1).rgba(), faded.rgba());
    EXPECT_EQ(dots.dotColor(2), light.accent);
    EXPECT_EQ(dots.dotColor(3), light.line);
    EXPECT_EQ(dots.sizeHint(), QSize(5 * 7 + 4 * 7, 7));
}

// Starts from a transparent image, so what has been painted can be told by its pixels, and two
// results can be compared whole.
QImage renderMark(const QList<qreal>& opacities, const QColor& color = Qt::black) {
    VeskPainter mark;
    mark.setLook(color, opacities);
    QImage image(56, 56, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    mark.paint(painter, QRectF(0, 0, 56, 56));
    // Painting has to end before the image is handed out, as a QPainter must not outlive its
    // device.
    painter.end();
    return image;
}

TEST(VeskMark, EachRingTakesItsOpacityAndMissingOnesAreFull) {
    // Switching off one more ring must leave fewer painted pixels, which shows that each value
    // controls a ring of its own.
    const int all = paintedPixels(renderMark({1, 1, 1}));
    const int outerTwo = paintedPixels(renderMark({1, 1, 0}));
    const int outer = paintedPixels(renderMark({1, 0, 0}));
    EXPECT_GT(all, outerTwo);
    EXPECT_GT(outerTwo, outer);
    EXPECT_GT(outer, 0);
    EXPECT_EQ(paintedPixels(renderMark({0, 0, 0})), 0);
    // Values outside 0 to 1 act like the nearest limit: -2 paints nothing, and 3 below gives the
    // same image as 1.
    EXPECT_EQ(paintedPixels(renderMark({-2, 0, 0})), 0);

    EXPECT_EQ(renderMark({1, 1}), renderMark({1, 1, 1}));
    EXPECT_EQ(renderMark({}), renderMark({1, 1, 1}));
    EXPECT_EQ(renderMark({3, 1, 1}), renderMark({1, 1, 1}));
    // The ring's opacity stands in for the colour's alpha.
    EXPECT_EQ(renderMark({1, 1, 1}, QColor(0, 0, 0, 0)), renderMark({1, 1, 1}));
}

// Renders without DrawWindowBackground, so the widget's pixels lie on the given background and not
// on the window colour.
QImage grabOn(QWidget& widget, const QColor& background) {
    widget.resize(widget.sizeHint());
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(background);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(Wordmark, NameInInkStopAndMarkInAccent) {
    for (const OnboardingPalette* palette : {&light, &dark}) {
        SCOPED_TRACE(palette->isDark ? "dark" : "light");
        LivePalette live(*palette);
        ObWordmark plain(live, false, 30);
        ObWordmark marked(live, true, 30);
        // The marked form is wider by 1.6 times the size, 48 px at 30, with 1 px left for
        // rounding.
        EXPECT_NEAR(marked.sizeHint().width() - plain.sizeHint().width(), (0.42 + 1.18) * 30, 1);
        EXPECT_GE(marked.sizeHint().height(), qFloor(1.18 * 30));

        const QImage plainImage = grabOn(plain, palette->background);
        const QImage markedImage = grabOn(marked, palette->background);
        EXPECT_GT(pixelsNear(plainImage, palette->ink), 100);
        // Without the mark the stop is what shows the accent, so its count is the baseline the
        // marked image has to exceed.
        const int stop = pixelsNear(plainImage, palette->accent);
        EXPECT_GT(stop, 4);
        EXPECT_GT(pixelsNear(markedImage, palette->accent), stop + 40);
    }
}

struct ButtonCase {
    const char* name;
    bool hasAction;
    bool busy;
    bool reacts;
};

TEST(PrimaryButton, ReactsOnlyWithAnActionAndNotBusy) {
    LivePalette palette;
    const ButtonCase cases[] = {
        {"action", true, false, true},
        {"no action", false, false, false},
        {"busy", true, true, false},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the button, since the action holds a reference to it.
        int taps = 0;
        ObPrimaryButton button(palette, QStringLiteral("Continue"));
        if (c.hasAction)
            button.setAction([&] { ++taps; });
        button.setBusy(c.busy);
        button.resize(button.sizeHint());
        button.show();

        EXPECT_EQ(button.cursor().shape(), c.reacts ? Qt::PointingHandCursor : Qt::ArrowCursor);
        mouse(&button, QEvent::MouseButtonPress);
        EXPECT_EQ(button.isDown(), c.reacts);
        // The press reaches exactly 1 once the 90 ms animation ends; an inert button only gets its
        // pending events run, to show that nothing moves.
        if (c.reacts)
            tarvelo::testing::waitUntil([&] { return button.pressProgress() == 1.0; });
        else
            tarvelo::testing::drainEvents();
        EXPECT_EQ(button.pressProgress(), c.reacts ? 1.0 : 0.0);
        mouse(&button, QEvent::MouseButtonRelease);
        // The click comes with the release itself, so the count needs no wait.
        EXPECT_EQ(taps, c.reacts ? 1 : 0);
        tarvelo::testing::waitUntil([&] { return button.pressProgress() == 0.0; });
    }
}

TEST(PrimaryButton, BusyDuringAPressEndsThePress) {
    LivePalette palette;
    int taps = 0;
    ObPrimaryButton button(palette, QStringLiteral("Send code"), [&] { ++taps; });
    button.resize(button.sizeHint());
    button.show();
    mouse(&button, QEvent::MouseButtonPress);
    // Disables the button between press and release, so the release must not count as a click.
    button.setBusy(true);
    mouse(&button, QEvent::MouseButtonRelease);
    EXPECT_EQ(taps, 0);
    // No wait here: refreshEnabled sets the progress to 0 at once instead of animating back.
    EXPECT_EQ(button.pressProgress(), 0.0);
    EXPECT_FALSE(button.isDown());

    button.setBusy(false);
    click(&button);
    EXPECT_EQ(taps, 1);
}

TEST(PrimaryButton, FullyPressedShowsNoShadowAboveOrLeftOfTheFace) {
    LivePalette palette;
    ObPrimaryButton button(palette, QStringLiteral("Continue"), [] {});
    button.resize(button.sizeHint());
    button.show();
    mouse(&button, QEvent::MouseButtonPress);
    // Asserted, since the pixel checks below only hold at full travel.
    ASSERT_TRUE(tarvelo::testing::waitUntil([&] { return button.pressProgress() == 1.0; }));
    const QImage image = button.grab().toImage();
    // The face has moved 2 px down and right; the row and column just outside its top and
    // left edges show what is behind the button, never the shadow's edge colour.
    const int middleX = image.width() / 2;
    const int middleY = image.height() / 2;
    EXPECT_NE(image.pixelColor(middleX, 1).rgb(), light.edge.rgb());
    EXPECT_NE(image.pixelColor(1, middleY).rgb(), light.edge.rgb());
    // The face ends 3 px short of the widget, moves by 2 and has its shadow 1 px further, so the
    // shadow ends exactly on the last row.
    EXPECT_EQ(image.pixelColor(middleX, image.height() - 1).rgb(), light.edge.rgb());
    mouse(&button, QEvent::MouseButtonRelease);
}

TEST(QuietButton, RunsItsAction) {
    LivePalette palette;
    int taps = 0;
    ObQuietButton button(palette, QStringLiteral("Skip"), [&] { ++taps; });
    button.resize(button.sizeHint());
    button.show();
    click(&button);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
}

} // namespace
} // namespace tarvelo::app_core::design
