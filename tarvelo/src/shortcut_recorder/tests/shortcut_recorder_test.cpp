/*
 * Checks key naming, the display text and the recorder dialog as a user would drive it. The
 * fixture puts the dialog in a shown, active window with a fake keyboard layout; press() sends key
 * events to the focused widget, and the tests read back the error, the shown combination and what
 * finished() delivered. The naming and display tests call plain functions and need no window.
 */
#include "platform/key_names/fake_key_names.h"
#include "tarvelo/src/shortcut_recorder/shortcut_recorder_dialog.h"
#include "tarvelo_app_core/src/design/primary_button.h"
#include "tests/support/label_checks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

using namespace tarvelo::shortcut_recorder;
using tarvelo::app_core::design::ObPrimaryButton;
using tarvelo::app_core::design::OnboardingPalette;
using tarvelo::capture_native::TarveloShortcut;

namespace {

// X11 scan codes of a US layout.
constexpr quint32 kScanOne = 10;
constexpr quint32 kScanE = 26;
constexpr quint32 kScanK = 45;
constexpr quint32 kScanW = 25;
constexpr quint32 kScanF5 = 71;
constexpr quint32 kScanShift = 50;
constexpr quint32 kScanTab = 23;

TEST(ShortcutKeyName, KeysAreNamedByTheirFirstLevelOrTheirLabel) {
    struct Case {
        const char* name;
        quint32 keysym;
        QString label;
        std::optional<QString> expected;
    };
    // Printable keysyms below 0x80 equal the character's code: 0x31 is "1", so the key labelled
    // "!" under Shift is named "1". With 0x6c1 the keysym gives no name and the label decides,
    // which accepts "A" but not a Cyrillic letter. For 0x2b neither the keysym nor the label is
    // recordable.
    const Case cases[] = {
        {"letter", 0x6b, "k", QStringLiteral("K")},
        {"digit under shift", 0x31, "!", QStringLiteral("1")},
        {"punctuation", 0x2f, "/", QStringLiteral("/")},
        {"backquote", 0x60, "`", QStringLiteral("`")},
        {"other layout, Latin label", 0x6c1, "A", QStringLiteral("A")},
        {"other layout, foreign label", 0x6c1, QString::fromUtf8("ф"), std::nullopt},
        {"function key", 0xffc2, "", std::nullopt},
        {"modifier alone", 0xffe1, "", std::nullopt},
        {"plus is not a shortcut key", 0x2b, "+", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shortcutKeyName(c.keysym, c.label), c.expected);
    }
}

TEST(ShortcutDisplay, ModifiersComeInTheCanonicalOrder) {
    EXPECT_EQ(shortcutDisplay("K", {"shift", "control"}), "Ctrl+Shift+K");
    EXPECT_EQ(shortcutDisplay("K", {"command", "option"}), "Alt+Super+K");
    EXPECT_EQ((ShortcutDraft{"E", {"option"}}.display()), "Alt+E");
}

class ShortcutRecorderTest : public ::testing::Test {
protected:
    ShortcutRecorderTest() {
        // Maps each scan code to its unshifted keysym, for example 10 to 0x31; the dialog asks
        // this table instead of a real keyboard.
        keyNames.layout = {{kScanOne, 0x31},  {kScanE, 0x65},    {kScanK, 0x6b},
                           {kScanW, 0x77},    {kScanF5, 0xffc2}, {kScanShift, 0xffe1},
                           {kScanTab, 0xff09}};
        dialog = new ShortcutRecorderDialog(
            palette, TarveloShortcut{"capture", "Capture", "E", {"option"}, "Alt+E"}, keyNames,
            &window);
        window.resize(500, 300);
        window.show();
        dialog->show();
        // press() sends to QApplication::focusWidget(), which is null while no window of the
        // application is active, so activation and focus come before a test sends a key.
        QApplication::setActiveWindow(&window);
        dialog->setFocus();
        QObject::connect(dialog, &ShortcutRecorderDialog::finished,
                         [this](std::optional<ShortcutDraft> draft) { finished.push_back(draft); });
        QCoreApplication::processEvents();
    }

    // A key press as X11 delivers it: the shifted symbol as the key and text, the key's
    // scan code underneath.
    void press(int key, Qt::KeyboardModifiers modifiers, quint32 scanCode, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text);
        QApplication::sendEvent(QApplication::focusWidget(), &event);
    }

    ObPrimaryButton* save() const { return dialog->findChild<ObPrimaryButton*>(); }

    // Members are destroyed in reverse order, so window deletes its child dialog while keyNames
    // and palette, which the dialog uses, still exist. Keep both declared before window.
    tarvelo::platform::FakeKeyNames keyNames;
    tarvelo::app_core::design::LivePalette palette;
    QWidget window;
    ShortcutRecorderDialog* dialog;
    std::vector<std::optional<ShortcutDraft>> finished;
};

TEST_F(ShortcutRecorderTest, RecordsCtrlShiftKAndSavesIt) {
    EXPECT_FALSE(save()->isEnabled());
    EXPECT_EQ(dialog->shownDisplay(), "Alt+E");
    // Ctrl+K carries the text 0x0b, a control character, so the name can only come from scan code
    // 45, which the layout maps to 0x6b, "k".
    press(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, kScanK, "\x0b");
    EXPECT_EQ(dialog->shownDisplay(), "Ctrl+Shift+K");
    ASSERT_TRUE(save()->isEnabled());
    save()->click();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0], (ShortcutDraft{"K", {"control", "shift"}}));
}

TEST_F(ShortcutRecorderTest, ShiftOneIsNamedByItsKeyNotItsSymbol) {
    press(Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier, kScanOne, "!");
    EXPECT_EQ(dialog->recorded(), (ShortcutDraft{"1", {"control", "shift"}}));
}

TEST_F(ShortcutRecorderTest, RefusedKeysShowAnErrorAndKeepTheRecordedCombination) {
    press(Qt::Key_F5, Qt::ControlModifier, kScanF5, "");
    EXPECT_EQ(dialog->errorText(), "Press a letter, number, or punctuation key.");
    EXPECT_EQ(dialog->shownDisplay(), "Alt+E");
    EXPECT_FALSE(dialog->recorded());

    // Shift alone does carry a modifier, yet the key is judged first and has no name.
    press(Qt::Key_Shift, Qt::ShiftModifier, kScanShift, "");
    EXPECT_EQ(dialog->errorText(), "Press a letter, number, or punctuation key.");
    press(Qt::Key_E, Qt::AltModifier, kScanE, "e");
    EXPECT_TRUE(dialog->errorText().isEmpty());
    press(Qt::Key_E, Qt::NoModifier, kScanE, "e");
    EXPECT_EQ(dialog->errorText(), "Use at least one modifier key.");
    EXPECT_EQ(dialog->shownDisplay(), "Alt+E");
    // The initial shortcut and the recorded draft both display as Alt+E, so only recorded() shows
    // that the draft survived the refused press.
    EXPECT_EQ(dialog->recorded(), (ShortcutDraft{"E", {"option"}}));
}

TEST_F(ShortcutRecorderTest, ShortcutsAndTabAreRecordedNotActedOnAndReturnSaves) {
    // Before anything is recorded Return has nothing to save and says so.
    press(Qt::Key_Return, Qt::NoModifier, 36, "\r");
    EXPECT_EQ(dialog->errorText(), "Press the new key combination first.");
    EXPECT_EQ(finished.size(), 0u);

    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_W, Qt::ControlModifier, kScanW, 0, 0, "w");
    QApplication::sendEvent(dialog, &override);
    EXPECT_TRUE(override.isAccepted());
    press(Qt::Key_W, Qt::ControlModifier, kScanW, "\x17");
    EXPECT_EQ(dialog->shownDisplay(), "Ctrl+W");
    EXPECT_TRUE(dialog->errorText().isEmpty());

    // Tab has no recordable name and no modifier, so it is refused and Ctrl+W stays recorded; the
    // focus check shows that it did not act as navigation either.
    press(Qt::Key_Tab, Qt::NoModifier, kScanTab, "\t");
    EXPECT_EQ(QApplication::focusWidget(), dialog);
    EXPECT_EQ(finished.size(), 0u);
    // Keypad Enter arrives with KeypadModifier and still counts as Return alone.
    press(Qt::Key_Enter, Qt::KeypadModifier, 104, "\r");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0], (ShortcutDraft{"W", {"control"}}));
}

TEST_F(ShortcutRecorderTest, EveryLineReadsWholeAndClearInBothThemes) {
    // A refused key makes the error label visible, so it too is checked in both themes.
    press(Qt::Key_F5, Qt::ControlModifier, kScanF5, "");
    ASSERT_FALSE(dialog->errorText().isEmpty());
    for (const auto* look : {&OnboardingPalette::light(), &OnboardingPalette::dark()}) {
        SCOPED_TRACE(look->isDark ? "dark" : "light");
        // The open dialog follows this palette object, so setting it recolours the labels in
        // place.
        palette.setPalette(*look);
        QCoreApplication::processEvents();
        // Sized as the modal host sizes a dialog: its width, and the height for that width.
        const int width = dialog->sizeHint().width();
        dialog->resize(width, dialog->heightForWidth(width));
        QCoreApplication::processEvents();
        EXPECT_EQ(tarvelo::testing::lowContrastLabels(*dialog).join(u'\n').toStdString(), "");
        EXPECT_EQ(tarvelo::testing::clippedLabels(*dialog).join(u'\n').toStdString(), "");
    }
}

TEST_F(ShortcutRecorderTest, EscapeClosesWithNothingEvenAfterRecording) {
    press(Qt::Key_K, Qt::ControlModifier, kScanK, "\x0b");
    // A draft exists by now, but Escape passes on nullopt and not _recorded.
    press(Qt::Key_Escape, Qt::NoModifier, 9, "\x1b");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_FALSE(finished[0]);
}

} // namespace
