/*
 * Converts the host's shortcuts, and the request to change one, to channel maps and back. The
 * request holds its action as an enum and goes through the word table in both directions, while a
 * listed shortcut keeps its action as plain text.
 */
#include "capture_native/protocol/shortcut_messages.h"

#include "capture_native/protocol/channel_arguments.h"
#include "capture_native/protocol/channel_map_reader.h"
#include "capture_native/protocol/wire_words.h"

namespace tarvelo::capture_native::protocol {
namespace {

// Both name functions read this table, so a new action needs a row here and a matching count.
constexpr WireWords<ShortcutAction, 3> kActions{{
    {ShortcutAction::Capture, "capture"},
    {ShortcutAction::Review, "review"},
    {ShortcutAction::WordBook, "wordBook"},
}};

// A QVariant made from a QStringList has another type than one holding a QVariantList. Copying the
// texts one by one gives the map a general list of values.
QVariantList listOf(const QStringList& texts) {
    QVariantList list;
    for (const QString& text : texts)
        list << text;
    return list;
}

} // namespace

QString shortcutActionName(ShortcutAction action) {
    return wordOf(kActions, action);
}

std::optional<ShortcutAction> shortcutActionFromName(QStringView name) {
    return valueOf(kActions, name);
}

QVariantMap ShortcutMessage::toMap() const {
    return {{QStringLiteral("action"), action},
            {QStringLiteral("title"), title},
            {QStringLiteral("key"), key},
            {QStringLiteral("modifiers"), listOf(modifiers)},
            {QStringLiteral("display"), display}};
}

ShortcutMessage ShortcutMessage::fromMap(const QVariantMap& map) {
    const ChannelMapReader reader(map, "ShortcutMessage");
    // The action is not looked up in the table, so a shortcut with an action unknown to this code
    // can still be read. The values must follow the field order of the struct.
    return {reader.requiredText(QStringLiteral("action")),
            reader.requiredText(QStringLiteral("title")),
            reader.requiredText(QStringLiteral("key")),
            reader.requiredTextList(QStringLiteral("modifiers")),
            reader.requiredText(QStringLiteral("display"))};
}

QVariantMap SetShortcutRequest::toMap() const {
    return {{QStringLiteral("action"), shortcutActionName(action)},
            {QStringLiteral("key"), key},
            {QStringLiteral("modifiers"), listOf(modifiers)}};
}

SetShortcutRequest SetShortcutRequest::fromArguments(const QVariant& arguments) {
    const ChannelArguments args(arguments);
    // A missing action is looked up as the empty text, which is no word of the table, so it ends
    // as none just like an unknown action.
    const std::optional<ShortcutAction> action =
        shortcutActionFromName(args.string(QStringLiteral("action")).value_or(QString()));
    const std::optional<QString> key = args.string(QStringLiteral("key"));
    const std::optional<QStringList> modifiers = args.stringList(QStringLiteral("modifiers"));
    // Only presence is tested for the key and the modifiers; whether they make a usable shortcut
    // is not decided here.
    if (!action || !key || !modifiers)
        throw ChannelParseError("setShortcut requires action, key, and modifiers");
    return {*action, *key, *modifiers};
}

} // namespace tarvelo::capture_native::protocol
