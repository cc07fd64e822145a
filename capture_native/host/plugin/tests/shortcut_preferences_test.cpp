/*
 * Checks the rules of TarveloShortcutPreferences directly, without a plug-in or a channel. Key and
 * modifier names are first brought into one form, from which the key code, mask and display text
 * follow. Loading takes a stored record only if all of it can be used and otherwise gives the
 * action's default. Validation compares a candidate with what the other actions currently have,
 * defaults included. The last test uses settings-backed defaults, because its record has to
 * outlive the object that wrote it.
 */
#include "capture_native/host/plugin/shortcut_preferences.h"
#include "platform/user_defaults/memory_user_defaults.h"
#include "platform/user_defaults/settings_user_defaults.h"

#include <gtest/gtest.h>

using namespace tarvelo;
using namespace tarvelo::host;
using Prefs = TarveloShortcutPreferences;

namespace {

const QString kOption = QStringLiteral("option");

// Builds a record as it would lie in the defaults. Invalid arguments leave their entry out and
// wrong types go in unchanged, so broken records can be made as easily as good ones.
QVariantMap stored(const QVariant& key, const QVariant& modifiers) {
    QVariantMap map;
    if (key.isValid())
        map.insert(QStringLiteral("key"), key);
    if (modifiers.isValid())
        map.insert(QStringLiteral("modifiers"), modifiers);
    return map;
}

// Turns either outcome into text, so that one column of the validation table can hold an error
// message or "ok " and the display text.
QString describe(const std::variant<TarveloShortcut, ShortcutError>& result) {
    if (const ShortcutError* error = std::get_if<ShortcutError>(&result))
        return error->description();
    return QStringLiteral("ok ") + std::get<TarveloShortcut>(result).display;
}

} // namespace

TEST(ShortcutPreferences, KeysAreNormalisedAndOnlyTheTableIsAccepted) {
    struct Case {
        const char* given;
        const char* normalised;
        std::optional<quint32> keysym;
    };
    // A letter is upper-cased but its keysym is that of the lower-case letter, so "Z" gives 0x7a;
    // digits and punctuation give their own character code. The last row is outside the table: "é"
    // is still upper-cased, "ee" is left alone because it is longer than one character, and a lone
    // space trims to nothing.
    const Case cases[] = {
        {" e\n", "E", 0x65}, {"k", "K", 0x6b}, {"Z", "Z", 0x7a}, {"0", "0", 0x30},
        {"9", "9", 0x39},    {",", ",", 0x2c}, {".", ".", 0x2e}, {"/", "/", 0x2f},
        {";", ";", 0x3b},    {"'", "'", 0x27}, {"[", "[", 0x5b}, {"]", "]", 0x5d},
        {"\\", "\\", 0x5c},  {"-", "-", 0x2d}, {"=", "=", 0x3d}, {"`", "`", 0x60},
        {"F5", "F5", {}},    {"é", "É", {}},   {" ", "", {}},    {"ee", "ee", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        const QString normalised = Prefs::normalizeKey(QString::fromUtf8(c.given));
        EXPECT_EQ(normalised, QString::fromUtf8(c.normalised));
        EXPECT_EQ(Prefs::keyCodeForKey(normalised), c.keysym);
    }
    // The lookup does not normalise: "E" has a key code and "e" has none, so callers must run
    // normalizeKey() first.
    EXPECT_EQ(Prefs::keyCodeForKey(QStringLiteral("e")), std::nullopt);
}

TEST(ShortcutPreferences, ModifiersComeInTheirOrderWithTheirX11MaskAndLabels) {
    struct Case {
        QStringList given;
        QStringList normalised;
        quint32 mask;
        const char* display;
    };
    // The order is fixed as control, option, shift, command, whatever order was given, and
    // repeated or unknown names fall out. Their bits are 0x04, 0x08, 0x01 and 0x40, so all four
    // make 0x4d.
    const Case cases[] = {
        {{QStringLiteral("Option"), kOption, QStringLiteral("hyper")}, {kOption}, 0x08, "Alt+K"},
        {{QStringLiteral("command"), QStringLiteral("shift")},
         {QStringLiteral("shift"), QStringLiteral("command")},
         0x41,
         "Shift+Super+K"},
        {{QStringLiteral("SHIFT"), QStringLiteral("command"), QStringLiteral("control"), kOption},
         {QStringLiteral("control"), kOption, QStringLiteral("shift"), QStringLiteral("command")},
         0x4d,
         "Ctrl+Alt+Shift+Super+K"},
        {{QStringLiteral("fn")}, {}, 0, "K"},
        {{}, {}, 0, "K"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.join(QLatin1Char(',')).toStdString());
        // makeShortcut() accepts an empty modifier list and then gives mask 0 and the display "K".
        // Refusing such a shortcut is left to validateShortcut().
        const TarveloShortcut shortcut = Prefs::makeShortcut(QStringLiteral("k"), c.given);
        EXPECT_EQ(shortcut.key, QStringLiteral("K"));
        EXPECT_EQ(shortcut.keyCode, 0x6bu);
        EXPECT_EQ(shortcut.modifiers, c.normalised);
        EXPECT_EQ(shortcut.modifierMask, c.mask);
        EXPECT_EQ(shortcut.display, QString::fromLatin1(c.display));
    }
    // A key outside the table still gets a key code, E's.
    EXPECT_EQ(Prefs::makeShortcut(QStringLiteral("F13"), {kOption}).keyCode, 0x65u);
}

TEST(ShortcutPreferences, AStoredShortcutIsUsedOnlyWhenItReadsWhole) {
    platform::MemoryUserDefaults defaults;
    // Nothing is stored yet, so this is review's default, which the broken records below must also
    // lead to.
    const TarveloShortcut fallback = Prefs::loadShortcut(defaults, TarveloShortcutAction::Review);
    EXPECT_EQ(fallback.display, QStringLiteral("Alt+R"));
    struct Case {
        const char* name;
        QVariant value;
        const char* display;
    };
    // Most broken records name K, so using even part of one would show in the display. A record
    // whose only modifier is unknown is rejected, not loaded without modifiers, and the plain text
    // "option" does not pass for a list of one. The readable record shows that spelling and order
    // need not be normalised.
    const Case cases[] = {
        {"nothing stored", QVariant(), "Alt+R"},
        {"not a map", QStringLiteral("Alt+K"), "Alt+R"},
        {"no modifiers", stored(QStringLiteral("K"), QVariant()), "Alt+R"},
        {"only unknown modifiers",
         stored(QStringLiteral("K"), QStringList{QStringLiteral("hyper")}), "Alt+R"},
        {"key outside the table", stored(QStringLiteral("F13"), QStringList{kOption}), "Alt+R"},
        {"key not text", stored(5, QStringList{kOption}), "Alt+R"},
        {"modifiers not a list", stored(QStringLiteral("K"), kOption), "Alt+R"},
        {"a modifier not text", stored(QStringLiteral("K"), QVariantList{kOption, 1}), "Alt+R"},
        {"readable",
         stored(QStringLiteral("k"),
                QVariantList{QStringLiteral("Command"), QStringLiteral("shift")}),
         "Shift+Super+K"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An invalid value stands for "nothing stored", so the entry is removed rather than
        // written.
        if (c.value.isValid())
            defaults.setValue(Prefs::defaultsKey(TarveloShortcutAction::Review), c.value);
        else
            defaults.remove(Prefs::defaultsKey(TarveloShortcutAction::Review));
        EXPECT_EQ(Prefs::loadShortcut(defaults, TarveloShortcutAction::Review).display,
                  QString::fromLatin1(c.display));
    }
}

TEST(ShortcutPreferences, AFreshInstallHasTheThreeDefaults) {
    platform::MemoryUserDefaults defaults;
    const QVariantList maps = Prefs::shortcutMaps(defaults);
    // The maps carry modifiers as a QVariantList of strings, so the expected value is built as one
    // too.
    const QVariantList option{kOption};
    EXPECT_EQ(maps, (QVariantList{
                        QVariantMap{{QStringLiteral("action"), QStringLiteral("capture")},
                                    {QStringLiteral("title"), QStringLiteral("Capture")},
                                    {QStringLiteral("key"), QStringLiteral("E")},
                                    {QStringLiteral("modifiers"), option},
                                    {QStringLiteral("display"), QStringLiteral("Alt+E")}},
                        QVariantMap{{QStringLiteral("action"), QStringLiteral("review")},
                                    {QStringLiteral("title"), QStringLiteral("Review")},
                                    {QStringLiteral("key"), QStringLiteral("R")},
                                    {QStringLiteral("modifiers"), option},
                                    {QStringLiteral("display"), QStringLiteral("Alt+R")}},
                        QVariantMap{{QStringLiteral("action"), QStringLiteral("wordBook")},
                                    {QStringLiteral("title"), QStringLiteral("Word Book")},
                                    {QStringLiteral("key"), QStringLiteral("B")},
                                    {QStringLiteral("modifiers"), option},
                                    {QStringLiteral("display"), QStringLiteral("Alt+B")}},
                    }));
    // The ids follow the order of the list but start at 1. The controller registers the shortcuts
    // under these numbers.
    EXPECT_EQ(hotKeyId(TarveloShortcutAction::Capture), 1u);
    EXPECT_EQ(hotKeyId(TarveloShortcutAction::WordBook), 3u);
}

TEST(ShortcutPreferences, ValidationChecksTheKeyThenTheModifiersThenTheOtherActions) {
    platform::MemoryUserDefaults defaults;
    // Word Book gets Ctrl+K, so the cases can clash with a stored shortcut as well as with
    // capture's default, Alt+E.
    defaults.setValue(Prefs::defaultsKey(TarveloShortcutAction::WordBook),
                      stored(QStringLiteral("K"), QStringList{QStringLiteral("control")}));
    struct Case {
        const char* name;
        TarveloShortcutAction action;
        QString key;
        QStringList modifiers;
        const char* result;
    };
    // F5 without modifiers breaks two rules, and the key is the one reported. The message quotes
    // the key as it was given, so " space " keeps its blanks. "k" with "Control" meets the stored
    // Ctrl+K only after normalising. An action's own shortcut is left out of the comparison, so
    // capture may choose Alt+E again.
    const Case cases[] = {
        {"F5 without modifiers",
         TarveloShortcutAction::Capture,
         QStringLiteral("F5"),
         {},
         "The key 'F5' is not supported for a global shortcut."},
        {"the key as given",
         TarveloShortcutAction::Capture,
         QStringLiteral(" space "),
         {kOption},
         "The key ' space ' is not supported for a global shortcut."},
        {"no modifiers",
         TarveloShortcutAction::Capture,
         QStringLiteral("K"),
         {},
         "Use at least one modifier key."},
        {"only fn",
         TarveloShortcutAction::Capture,
         QStringLiteral("K"),
         {QStringLiteral("fn")},
         "Use at least one modifier key."},
        {"capture's default counts",
         TarveloShortcutAction::Review,
         QStringLiteral("e"),
         {kOption},
         "That shortcut is already used by Capture."},
        {"a stored one counts",
         TarveloShortcutAction::Capture,
         QStringLiteral("k"),
         {QStringLiteral("Control")},
         "That shortcut is already used by Word Book."},
        {"its own shortcut again",
         TarveloShortcutAction::Capture,
         QStringLiteral("E"),
         {kOption},
         "ok Alt+E"},
        {"free",
         TarveloShortcutAction::Review,
         QStringLiteral("1"),
         {QStringLiteral("control"), kOption},
         "ok Ctrl+Alt+1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(Prefs::validateShortcut(defaults, c.action, c.key, c.modifiers)),
                  QString::fromUtf8(c.result));
    }
}

TEST(ShortcutPreferences, AStoredShortcutSurvivesANewSettingsObjectAndAnnouncesTheChange) {
    platform::NotificationCenter center;
    QObject owner;
    int changes = 0;
    center.observe(QStringLiteral("tarvelo.shortcutsChanged"), &owner,
                   [&](const platform::Notification&) { ++changes; });
    {
        // The settings object ends with this block, so the checks below cannot be met from values
        // it held in memory and have to come from the stored file.
        platform::SettingsUserDefaults defaults;
        Prefs::storeShortcut(defaults, center,
                             Prefs::makeShortcut(QStringLiteral("k"), {QStringLiteral("shift"),
                                                                       QStringLiteral("command")}),
                             TarveloShortcutAction::Capture);
    }
    EXPECT_EQ(changes, 1);
    platform::SettingsUserDefaults reopened;
    const TarveloShortcut loaded = Prefs::loadShortcut(reopened, TarveloShortcutAction::Capture);
    // Compares the whole shortcut, so the values worked out from the record, such as mask and
    // display, must match too. Storing began with "k" and this one is made from "K"; normalising
    // makes them equal.
    EXPECT_EQ(loaded, Prefs::makeShortcut(QStringLiteral("K"),
                                          {QStringLiteral("shift"), QStringLiteral("command")}));
    // Reads the record without loadShortcut(), to show that the normalised key and the ordered
    // modifiers are what was written, not something put right on loading.
    const QVariantMap raw =
        reopened.value(Prefs::defaultsKey(TarveloShortcutAction::Capture)).toMap();
    EXPECT_EQ(raw.value(QStringLiteral("key")), QStringLiteral("K"));
    EXPECT_EQ(raw.value(QStringLiteral("modifiers")).toStringList(),
              (QStringList{QStringLiteral("shift"), QStringLiteral("command")}));
}
