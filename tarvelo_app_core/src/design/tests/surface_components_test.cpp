/*
 * Checks three palette-driven widgets: a header row, the appearance selector and the word origin
 * block. Each test builds its widget from a LivePalette declared before it, then reads back
 * layout, pixels, accessibility state or document text in a form that is easy to compare. In the
 * selector tests a choice goes through the callback into a controller, whose changed signal then
 * sets the selector's mode.
 */
#include "tarvelo_app_core/src/design/appearance_control.h"
#include "tarvelo_app_core/src/design/origin_block.h"
#include "tarvelo_app_core/src/design/surface_header.h"
#include "tarvelo_app_core/src/design/tests/widget_events.h"
#include "tarvelo_app_core/src/design/vesk_mark.h"
#include "tarvelo_app_core/src/prefs/appearance_controller.h"
#include "tests/support/async_wait.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextBlock>
#include <gtest/gtest.h>

namespace tarvelo::app_core::design {
namespace {

using testing::click;
using testing::pixelsNear;

// The expected inks come from here although the OriginBlock tests set no palette, so they rely on
// a new LivePalette starting out light.
const OnboardingPalette& light = OnboardingPalette::light();

// The header's row as one line: "back gap:12 title trailing gap:14 mark".
QString describeRow(const SurfaceHeader& header) {
    QStringList items;
    QLayout* row = header.layout();
    // Items that are neither widgets nor spacers, such as nested layouts, add nothing to the line.
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem* item = row->itemAt(i);
        if (QWidget* widget = item->widget()) {
            // The mark is recognised by its type. Other widgets are listed by object name, so one
            // without a name would show up as an empty word.
            if (qobject_cast<ObVeskMark*>(widget))
                items << QStringLiteral("mark");
            else
                items << widget->objectName();
        } else if (item->spacerItem()) {
            const QSize hint = item->spacerItem()->sizeHint();
            // A spacer that can grow sideways is a stretch, whose width hint says little about the
            // space it takes; a fixed one is reported with its width, so 12 pixels become
            // "gap:12".
            if (item->expandingDirections() & Qt::Horizontal)
                items << QStringLiteral("stretch");
            else
                items << QStringLiteral("gap:%1").arg(hint.width());
        }
    }
    return items.join(QLatin1Char(' '));
}

// Each call makes a new label, since a widget can sit in only one layout at a time. The object
// name is what describeRow prints for it.
QWidget* trailingWidget() {
    auto* trailing = new QLabel(QStringLiteral("3 due"));
    trailing->setObjectName(QStringLiteral("trailing"));
    return trailing;
}

TEST(SurfaceHeader, BackButtonPutsTheMarkLastOtherwiseFirst) {
    LivePalette palette;
    int backs = 0;
    SurfaceHeader withBack(
        palette, [&] { ++backs; }, QStringLiteral("Settings"), QStringLiteral("Word Book"),
        trailingWidget());
    EXPECT_EQ(describeRow(withBack), QStringLiteral("back gap:12 title trailing gap:14 mark"));
    // Only the left margin depends on what comes first: 12 before the back button, 20 before the
    // mark.
    EXPECT_EQ(withBack.layout()->contentsMargins(), QMargins(12, 13, 20, 13));

    // An empty callback means no back button, which moves the mark to the front.
    SurfaceHeader plain(palette, {}, QString(), QStringLiteral("Review"));
    EXPECT_EQ(describeRow(plain), QStringLiteral("mark gap:14 title"));
    EXPECT_EQ(plain.layout()->contentsMargins(), QMargins(20, 13, 20, 13));

    // With no title to fill the row, a stretch takes its place and keeps the trailing widget at
    // the far end.
    SurfaceHeader untitled(palette, {}, QString(), std::nullopt, trailingWidget());
    EXPECT_EQ(describeRow(untitled), QStringLiteral("mark stretch trailing"));

    withBack.resize(480, withBack.sizeHint().height());
    withBack.show();
    auto* back = withBack.findChild<QAbstractButton*>(QStringLiteral("back"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text(), QStringLiteral("Settings"));
    click(back);
    EXPECT_EQ(backs, 1);
}

// A change of theme reaches the parts inside the header with no call from its owner.
TEST(SurfaceHeader, ItsPartsRecolourThemselvesWhenThePaletteChanges) {
    LivePalette palette;
    SurfaceHeader header(
        palette, [] {}, QStringLiteral("Settings"), QStringLiteral("Word Book"));
    header.resize(480, header.sizeHint().height());
    header.show();
    // Draws one part over the current background and counts the pixels close to one palette
    // colour. The colour is a pointer to member, looked up in the live palette at call time, so
    // the same check serves both themes.
    const auto inkShown = [&](const char* part, QColor OnboardingPalette::*ink) {
        auto* widget = header.findChild<QWidget*>(QString::fromLatin1(part));
        QImage image(widget->size(), QImage::Format_ARGB32);
        image.fill(palette.palette().background);
        // DrawChildren alone leaves out the widget's own window background, so the fill from the
        // line above stays visible behind the text.
        widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return pixelsNear(image, palette.palette().*ink);
    };
    // Dark comes first, so with a palette that starts out light both passes are real changes.
    for (const OnboardingPalette* set : {&OnboardingPalette::dark(), &OnboardingPalette::light()}) {
        SCOPED_TRACE(set->isDark ? "dark" : "light");
        palette.setPalette(*set);
        EXPECT_GT(inkShown("back", &OnboardingPalette::ink2), 10);
        EXPECT_GT(inkShown("title", &OnboardingPalette::ink), 10);
    }
}

TEST(SurfaceHeader, LongTitleIsCutToTheRow) {
    LivePalette palette;
    const QString title = QStringLiteral("A very long title that cannot possibly fit here at all");
    SurfaceHeader header(palette, {}, QString(), title);
    header.resize(160, header.sizeHint().height());
    header.show();
    QWidget* shown = header.findChild<QWidget*>(QStringLiteral("title"));
    ASSERT_NE(shown, nullptr);
    // right() is the last pixel column inside the rectangle, so a value below 160 puts the whole
    // title within the header.
    EXPECT_LT(shown->geometry().right(), 160);
    // The accessible name keeps the full title even though the drawn text is cut.
    EXPECT_EQ(shown->accessibleName(), title);
}

TEST(AppearanceControl, TapOnAnotherSegmentChangesTheControllerTappingTheSelectedDoesNot) {
    LivePalette palette;
    AppearanceController controller;
    AppearanceControl control(palette, controller.mode(),
                              [&](AppearanceMode mode) { controller.setMode(mode); });
    // Closes the loop: the control reports a choice to the controller and learns the resulting
    // mode from this signal. Passing &control as the context object drops the connection when the
    // control is destroyed.
    QObject::connect(&controller, &AppearanceController::changed, &control,
                     [&] { control.setMode(controller.mode()); });
    int changes = 0;
    // Connected after the control's own handler. Qt runs direct connections in the order they were
    // made, so the control is already up to date when `changes` goes up.
    QObject::connect(&controller, &AppearanceController::changed, [&] { ++changes; });
    control.resize(300, control.sizeHint().height());
    control.show();

    // The cast is unchecked and relies on each segment being a QAbstractButton.
    auto segmentOf = [&](AppearanceMode mode) {
        return static_cast<QAbstractButton*>(control.segment(mode));
    };
    EXPECT_TRUE(segmentOf(AppearanceMode::System)->isChecked());
    // The selected segment keeps the plain arrow because clicking it changes nothing; a segment
    // that can be picked shows the hand.
    EXPECT_EQ(segmentOf(AppearanceMode::System)->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(segmentOf(AppearanceMode::Dark)->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(segmentOf(AppearanceMode::Light)->text(), QStringLiteral("Light"));
    // Equal widths, in the order System, Light, Dark.
    EXPECT_EQ(segmentOf(AppearanceMode::System)->width(), segmentOf(AppearanceMode::Dark)->width());
    EXPECT_LT(segmentOf(AppearanceMode::System)->x(), segmentOf(AppearanceMode::Light)->x());
    EXPECT_LT(segmentOf(AppearanceMode::Light)->x(), segmentOf(AppearanceMode::Dark)->x());

    // A click on the selected segment must neither uncheck it nor notify. The queue is drained
    // first so that a late signal would still be counted.
    click(segmentOf(AppearanceMode::System));
    tarvelo::testing::drainEvents();
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(segmentOf(AppearanceMode::System)->isChecked());

    click(segmentOf(AppearanceMode::Dark));
    tarvelo::testing::waitUntil([&] { return changes == 1; });
    EXPECT_EQ(controller.mode(), AppearanceMode::Dark);
    EXPECT_EQ(control.mode(), AppearanceMode::Dark);
    EXPECT_TRUE(segmentOf(AppearanceMode::Dark)->isChecked());
    EXPECT_FALSE(segmentOf(AppearanceMode::System)->isChecked());

    // Assistive technology reads the selection as a checked state.
    QAccessibleInterface* dark =
        QAccessible::queryAccessibleInterface(segmentOf(AppearanceMode::Dark));
    ASSERT_NE(dark, nullptr);
    EXPECT_TRUE(dark->state().checked);
    EXPECT_EQ(dark->text(QAccessible::Name), QStringLiteral("Dark"));
}

TEST(AppearanceControl, EachSegmentIsARadioButtonWhoseActionsPickItAsAClickDoes) {
    LivePalette palette;
    for (const QString& action :
         {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()}) {
        SCOPED_TRACE(action.toStdString());
        // A new controller for each action starts from the default mode again, so picking Dark is
        // a real change in both passes.
        AppearanceController controller;
        AppearanceControl control(palette, controller.mode(),
                                  [&](AppearanceMode mode) { controller.setMode(mode); });
        QObject::connect(&controller, &AppearanceController::changed, &control,
                         [&] { control.setMode(controller.mode()); });
        control.show();
        QAccessibleInterface* dark =
            QAccessible::queryAccessibleInterface(control.segment(AppearanceMode::Dark));
        ASSERT_NE(dark, nullptr);
        EXPECT_EQ(dark->role(), QAccessible::RadioButton);
        ASSERT_NE(dark->actionInterface(), nullptr);
        ASSERT_TRUE(dark->actionInterface()->actionNames().contains(action));

        dark->actionInterface()->doAction(action);
        // Anything the action left in the event queue has to finish before the mode and checked
        // states are read.
        tarvelo::testing::drainEvents();
        EXPECT_EQ(controller.mode(), AppearanceMode::Dark);
        EXPECT_TRUE(dark->state().checked);
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(control.segment(AppearanceMode::System))
                         ->state()
                         .checked);
    }
}

// The steps are taken by value so that they can be moved into the result; an empty vector gives a
// word with a core text only.
api::WordOrigin origin(const QString& core, std::vector<api::WordEvolutionStep> steps) {
    return api::WordOrigin{core, std::move(steps)};
}

// Block by block, bold runs in [brackets].
QString describe(const QTextDocument& document) {
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString line;
        // A fragment is a run of text with a single character format, so bold and plain parts of a
        // line arrive separately. A bold "Latin. " followed by plain "serenus, clear" becomes
        // "[Latin. ]serenus, clear".
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().fontWeight() == QFont::Bold)
                line += QLatin1Char('[') + fragment.text() + QLatin1Char(']');
            else
                line += fragment.text();
        }
        lines << line;
    }
    return lines.join(QLatin1Char('|'));
}

TEST(OriginBlock, LaysOutCoreAndStepsInBothLayouts) {
    LivePalette palette;
    // The steps cover a language with text, a language alone and text alone. Without text the ". "
    // after the language is dropped, giving "[French]"; without a language there is no bold run at
    // all.
    const std::vector<api::WordEvolutionStep> steps = {
        {QStringLiteral("Latin"), QStringLiteral("serenus, clear")},
        {QStringLiteral("French"), QString()},
        {QString(), QStringLiteral("English by 1500")},
    };
    // A missing label selects the inline layout, where "Evolution" shares a line with step 1 and
    // an empty core leaves out its whole line. A given label selects the section layout, where it
    // becomes a heading in capitals and the "Core" and "Evolution" captions disappear.
    struct Case {
        const char* name;
        api::WordOrigin origin;
        std::optional<QString> label;
        QString expected;
    } cases[] = {
        {"inline", origin(QStringLiteral("From Latin."), steps), std::nullopt,
         QStringLiteral("Core  From Latin.|Evolution  1  [Latin. ]serenus, clear|2  [French]|"
                        "3  English by 1500")},
        {"inline, empty core", origin(QString(), {steps[0], steps[1]}), std::nullopt,
         QStringLiteral("Evolution  1  [Latin. ]serenus, clear|2  [French]")},
        {"section", origin(QStringLiteral("From Latin."), {steps[0]}),
         QStringLiteral("How it evolved"),
         QStringLiteral("HOW IT EVOLVED|From Latin.|1  [Latin. ]serenus, clear")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OriginBlock block(palette, c.origin, 16, 1.55, c.label);
        EXPECT_EQ(describe(block.document()), c.expected);
    }
}

TEST(OriginBlock, InkAndLineHeightFollowTheLayout) {
    LivePalette palette;
    const api::WordOrigin word = origin(QStringLiteral("From Latin."), {});
    OriginBlock inlineBlock(palette, word, 16, 1.6);
    const QTextBlock core = inlineBlock.document().begin();
    // The line height is an absolute value, 16 × 1.6 = 25.6, not a percentage.
    EXPECT_EQ(core.blockFormat().lineHeight(), 16 * 1.6);
    EXPECT_EQ(core.blockFormat().bottomMargin(), 8);
    // "Core  " in muted ink, then the text in the primary ink.
    auto fragment = core.begin();
    EXPECT_EQ(fragment.fragment().charFormat().foreground().color(), light.ink3);
    ++fragment;
    EXPECT_EQ(fragment.fragment().charFormat().foreground().color(), light.ink);

    OriginBlock section(palette, word, 16, 1.55, QStringLiteral("How it evolved"));
    // The first block of a section is its heading, so the core text is the second one.
    const QTextBlock sectionCore = section.document().begin().next();
    EXPECT_EQ(sectionCore.begin().fragment().charFormat().foreground().color(), light.ink2);
    // At the same width the heading must make the section taller, although its line height factor
    // of 1.55 is below the 1.6 of the inline block.
    EXPECT_GT(section.heightForWidth(300), inlineBlock.heightForWidth(300));
}

TEST(OriginBlock, BackendTextIsNeverMarkup) {
    LivePalette palette;
    const QString hostile = QStringLiteral("<img src=\"file:///etc/passwd\"><b>bold</b>");
    // The same tagged string goes in as core, language and step text, so each place that takes a
    // string is covered.
    OriginBlock block(palette, origin(hostile, {{hostile, hostile}}), 16, 1.55);
    EXPECT_TRUE(block.document().toPlainText().contains(hostile));
    // toHtml escapes literal text, turning "<" into "&lt;", so a raw "<img" could only come from a
    // real image element in the document.
    EXPECT_FALSE(block.document().toHtml().contains(QStringLiteral("<img")));
}

} // namespace
} // namespace tarvelo::app_core::design
