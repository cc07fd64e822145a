/*
 * Checks the message types that cross the channel by sending values through their writers and
 * readers. Most round trips go one of two ways: a filled struct is written with toMap and read
 * back, or a wire map is read and written again, and the result must equal the start. The
 * remaining tests feed the readers incomplete or mistyped input and pin whether it is read as
 * absent, replaced by a default or refused with ChannelParseError. Tables of named cases share one
 * loop, with SCOPED_TRACE telling which row failed.
 */
#include "capture_native/protocol/appearance_mode.h"
#include "capture_native/protocol/capture_lifecycle_event.h"
#include "capture_native/protocol/capture_saving_messages.h"
#include "capture_native/protocol/channel_map_reader.h"
#include "capture_native/protocol/context_preview_update.h"
#include "capture_native/protocol/explanation_update.h"
#include "capture_native/protocol/export_file_messages.h"
#include "capture_native/protocol/journal_page_request.h"
#include "capture_native/protocol/learning_language_request.h"
#include "capture_native/protocol/overlay_requests.h"
#include "capture_native/protocol/reminder_requests.h"
#include "capture_native/protocol/shortcut_messages.h"
#include "capture_native/protocol/shortcut_route.h"
#include "capture_native/protocol/show_overlay_message.h"

#include <functional>
#include <gtest/gtest.h>

using namespace tarvelo::capture_native::protocol;

namespace {

// The message a codec's reader throws for `arguments`, or "" when it reads them.
template <typename Message> std::string refusalOf(const QVariant& arguments) {
    try {
        // The message read is thrown away, since only whether the reader throws matters here.
        Message::fromArguments(arguments);
    } catch (const ChannelParseError& e) {
        // Only ChannelParseError counts as a refusal; an exception of another type passes through
        // and fails the test.
        return e.what();
    }
    return "";
}

// The map a codec writes for what it read from `wire`.
template <typename Message> QVariantMap rewrittenArguments(const QVariantMap& wire) {
    // The reader takes a QVariant, so the map is wrapped in one on the way in, as the arguments of
    // a call would be.
    return Message::fromArguments(wire).toMap();
}

// The same round trip for types whose reader is fromMap, such as SavedCapture and SavedExport,
// which take the map itself instead of a QVariant.
template <typename Message> QVariantMap rewrittenMap(const QVariantMap& wire) {
    return Message::fromMap(wire).toMap();
}

// Goes from struct to map and back. The explanation is filled down to nested lists, so the
// optional members inside a reading's senses have to survive as well as the top-level ones.
TEST(MessageCodec, AnExplanationUpdateReadsBackAsItWasSent) {
    Explanation explanation;
    explanation.pos = "noun";
    explanation.meaning = "a word";
    explanation.origin = ExplanationOrigin{"Old English", {{"1200s", "wyrd"}}};
    // The second sense has no first member, which must come back as nullopt and not as an empty
    // text.
    explanation.readings = {{"/wɜːd/", "/wɜːd/", {{"noun", "a word"}, {std::nullopt, "speech"}}}};
    const ExplanationUpdate ready{ExplanationPhase::Ready, explanation, {}};
    const QVariantMap map = ready.toMap();
    EXPECT_EQ(map.value("phase"), "ready");
    // The summary was never set above, so its key is left out and not written with a null value.
    EXPECT_FALSE(map.contains("summary")) << "absent stays absent";
    EXPECT_EQ(ExplanationUpdate::fromArguments(map), ready);

    // These phases carry no explanation, and reading them back must not create an empty one:
    // nullopt and a default Explanation would compare as different.
    for (const ExplanationPhase phase :
         {ExplanationPhase::Loading, ExplanationPhase::Failed, ExplanationPhase::NotAWord}) {
        const ExplanationUpdate update{phase, std::nullopt, {}};
        EXPECT_EQ(ExplanationUpdate::fromArguments(update.toMap()), update);
    }
    const ExplanationUpdate notAWord{ExplanationPhase::NotAWord, std::nullopt, {}};
    // Comparing the whole map shows two things at once: the wire name is written with underscores,
    // and no key of an explanation is added.
    EXPECT_EQ(notAWord.toMap(), (QVariantMap{{"phase", "not_a_word"}}));
}

// Only the phase decides whether the update can be read. Below it, a wrong kind costs just the
// entry concerned: the number under "pos" is dropped while "summary" beside it is kept.
TEST(MessageCodec, AReadyExplanationReadsMistypedEntriesAsAbsent) {
    const ExplanationUpdate update = ExplanationUpdate::fromArguments(
        QVariantMap{{"phase", "ready"},
                    {"pos", 3},
                    {"summary", "Short."},
                    {"origin", "not a map"},
                    {"readings", QVariantList{QVariantMap{{"senses", QVariantList{1}}}}}});
    // ASSERT and not EXPECT, because the lines below dereference the optional and must not run
    // when it is empty.
    ASSERT_TRUE(update.explanation);
    EXPECT_EQ(update.explanation->pos, std::nullopt);
    EXPECT_EQ(update.explanation->summary, "Short.");
    EXPECT_EQ(update.explanation->origin, std::nullopt);
    // The one sense is the number 1, not a map, so it is dropped. The reading that held it stays,
    // with its two missing texts read as empty.
    EXPECT_EQ(update.explanation->readings, (QList<ExplanationReading>{{"", "", {}}}));
}

TEST(MessageCodec, OriginStepsComeAsMapsOrAsText) {
    struct Case {
        const char* name;
        QVariant element;
        ExplanationOriginStep step;
    };
    // A text is split at an em or en dash and both halves are trimmed, so " 1500s – borrowed"
    // gives "1500s" and "borrowed". With no such dash, or nothing after it, the whole trimmed text
    // becomes the second member and the first stays empty, as "Latin — " shows. A map is read by
    // its keys, with the number 3 under "text" reading as empty. Any other kind yields an empty
    // step, not an exception.
    const Case cases[] = {
        {"em dash", QString("Old English \u2014 from wyrd "), {"Old English", "from wyrd"}},
        {"en dash", QString(" 1500s \u2013 borrowed"), {"1500s", "borrowed"}},
        {"hyphen is no separator", QString(" Latin - verbum "), {"", "Latin - verbum"}},
        {"nothing after the dash", QString("Latin \u2014 "), {"", "Latin \u2014"}},
        {"map", QVariantMap{{"title", " Greek "}, {"text", 3}}, {"Greek", ""}},
        {"anything else", QVariant(12), {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExplanationOriginStep::fromValue(c.element), c.step);
    }
}

// Pins the exact texts of the exceptions.
TEST(MessageCodec, UpdatesRefuseWhatTheirReaderCannotShow) {
    EXPECT_EQ(refusalOf<ExplanationUpdate>(QVariantList{}), "updateExplanation requires a map");
    // Phase names are matched with their letter case, so "Ready" is unknown, and the message
    // quotes the name as it was received.
    EXPECT_EQ(refusalOf<ExplanationUpdate>(QVariantMap{{"phase", "Ready"}}),
              "unknown explanation phase 'Ready'");
    EXPECT_EQ(refusalOf<ContextPreviewUpdate>(QVariant()), "updateContextPreview requires a map");
    // A missing phase is reported as the empty name between the quotes.
    EXPECT_EQ(refusalOf<ContextPreviewUpdate>(QVariantMap{}), "unknown context-preview phase ''");
    // Ready needs both meanings, and an empty text counts as missing: "s" alone is not enough.
    EXPECT_EQ(refusalOf<ContextPreviewUpdate>(
                  QVariantMap{{"phase", "ready"}, {"sentenceMeaning", "s"}, {"wordMeaning", ""}}),
              "context-preview ready requires sentenceMeaning + wordMeaning");
    EXPECT_EQ(refusalOf<ShowOverlayMessage>(QVariantList{1}), "showOverlay requires a map");
}

TEST(MessageCodec, AContextPreviewUpdateReadsBackAsItWasSent) {
    const ContextPreviewUpdate ready{ContextPreviewPhase::Ready, "the sentence", "the word"};
    EXPECT_EQ(ready.toMap(), (QVariantMap{{"phase", "ready"},
                                          {"sentenceMeaning", "the sentence"},
                                          {"wordMeaning", "the word"}}));
    EXPECT_EQ(ContextPreviewUpdate::fromArguments(ready.toMap()), ready);
    const ContextPreviewUpdate failed{ContextPreviewPhase::Failed, std::nullopt, std::nullopt};
    // A meaning sent along with the failed phase is ignored, so the result equals an update that
    // holds neither text.
    EXPECT_EQ(ContextPreviewUpdate::fromArguments(
                  QVariantMap{{"phase", "failed"}, {"sentenceMeaning", "dropped"}}),
              failed);
}

TEST(MessageCodec, ShowOverlayReadsBackAndFillsWhatWasNotSent) {
    // Each member gets a value other than its default. A key that toMap or the reader left out
    // would come back as the default and break the comparison.
    ShowOverlayMessage sent;
    sent.unit = "word";
    sent.context = "A word here.";
    sent.source = "clipboard";
    sent.targetLanguage = "de";
    sent.learningLanguage = "de";
    sent.explanationLanguage = "fr";
    sent.alreadySaved = true;
    sent.brightness = AppearanceMode::Dark;
    sent.suggestedTargetLanguage = "ja";
    sent.detectedSpanLanguage = "ja";
    sent.detectedSpanLanguageConfidence = 0.75;
    EXPECT_EQ(sent.toMap().value("brightness"), "dark");
    EXPECT_EQ(ShowOverlayMessage::fromArguments(sent.toMap()), sent);

    ShowOverlayMessage defaults;
    // A default-constructed message has empty texts here. The reader fills in "ocr" and "en" for
    // an empty map, so the expected value has to be given them by hand.
    defaults.source = "ocr";
    defaults.targetLanguage = defaults.learningLanguage = defaults.explanationLanguage = "en";
    EXPECT_EQ(ShowOverlayMessage::fromArguments(QVariantMap{}), defaults);
}

TEST(MessageCodec, OverlayRequestsReadBackAsTheySentThem) {
    const OverlayExplainRequest explain{"word", "en", "fr"};
    EXPECT_EQ(OverlayExplainRequest::fromMap(explain.toMap()), explain);
    const OverlayContextPreviewRequest preview{"word", "A word.", "en", "fr"};
    // The wire key is checked by name, because a round trip alone would also pass if writer and
    // reader agreed on another key.
    EXPECT_EQ(preview.toMap().value("contextText"), "A word.");
    EXPECT_EQ(OverlayContextPreviewRequest::fromMap(preview.toMap()), preview);
}

TEST(MessageCodec, ALifecycleEventSendsOnlyWhatItHas) {
    CaptureLifecycleEvent empty;
    empty.phase = "empty";
    empty.selToPanelMs = 410;
    // Members left unset produce no key, so the map holds just the two entries assigned above.
    EXPECT_EQ(empty.toMap(), (QVariantMap{{"phase", "empty"}, {"selToPanelMs", qint64(410)}}));

    // The copy keeps the 410 ms, which is why the total set below is 415: 410 + 5. The round trip
    // compares the total as sent and does not add it up.
    CaptureLifecycleEvent completed = empty;
    completed.phase = "completed";
    completed.panelToSaveMs = 5;
    completed.totalMs = 415;
    completed.source = "ocr";
    completed.hasContext = true;
    completed.langOverride = false;
    completed.clientRowId = "row-1";
    EXPECT_EQ(CaptureLifecycleEvent::fromMap(completed.toMap()), completed);
}

TEST(MessageCodec, CallsAndAnswersReadBackAsTheyWereSent) {
    struct Case {
        const char* name;
        QVariantMap wire;
        // Holding the rewriting function in a std::function lets one table carry rows for
        // different message types, each naming its own template instance.
        std::function<QVariantMap(const QVariantMap&)> rewrite;
    };
    const QVariantList controlShift{"control", "shift"};
    // Each row is a complete wire map that must come out unchanged. The two saveCapture rows
    // belong together: one sends the optional keys, the other leaves them out, and a writer that
    // filled in defaults for them would add keys and fail the second.
    const Case cases[] = {
        {"setAppearanceMode", {{"mode", "dark"}}, rewrittenArguments<AppearanceModeRequest>},
        {"setShortcut",
         {{"action", "wordBook"}, {"key", "R"}, {"modifiers", controlShift}},
         rewrittenArguments<SetShortcutRequest>},
        {"a shortcut",
         {{"action", "review"},
          {"title", "Review"},
          {"key", "R"},
          {"modifiers", controlShift},
          {"display", "Ctrl+Shift+R"}},
         rewrittenMap<ShortcutMessage>},
        {"saveCapture with everything",
         {{"surfaceUnit", "word"},
          {"targetLanguage", "en"},
          {"source", "ocr"},
          {"capturedAt", qint64(1700000000000)},
          {"contextText", "A word here."},
          {"contextLanguage", "en"},
          {"spanStart", qint64(2)},
          {"spanEnd", qint64(6)}},
         rewrittenArguments<SaveCaptureRequest>},
        {"saveCapture with the texts only",
         {{"surfaceUnit", "word"}, {"targetLanguage", "de"}, {"source", "clipboard"}},
         rewrittenArguments<SaveCaptureRequest>},
        {"a saved capture",
         {{"clientRowId", "ROW-1"}, {"seq", qint64(7)}},
         rewrittenMap<SavedCapture>},
        {"saveExportFile",
         {{"suggestedName", "words.csv"}, {"bytes", QByteArray("a,b\n")}},
         rewrittenArguments<SaveExportFileRequest>},
        {"a saved export",
         {{"path", "/tmp/words.csv"}, {"revealed", true}},
         rewrittenMap<SavedExport>},
        {"journalEntries",
         {{"afterSeq", qint64(12)}, {"limit", qint64(500)}},
         rewrittenArguments<JournalPageRequest>},
        {"setLearningLanguage",
         {{"language", "zh-Hans"}},
         rewrittenArguments<LearningLanguageRequest>},
        {"a failed explanation with its problem",
         {{"phase", "failed"}, {"problem", "Tarvelo’s backend couldn’t start."}},
         rewrittenArguments<ExplanationUpdate>},
        {"scheduleDailyReminder",
         {{"hour", 9}, {"minute", 30}, {"title", "Time to review"}, {"body", "Words wait."}},
         rewrittenArguments<DailyReminderRequest>},
        {"showImmediateNotification",
         {{"title", "Reminders on"}, {"body", "Daily at 9:30."}},
         rewrittenArguments<ImmediateNotificationRequest>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Equality of whole maps catches a key that was dropped, a key that was added and a value
        // that changed.
        EXPECT_EQ(c.rewrite(c.wire), c.wire);
    }
}

TEST(MessageCodec, CallArgumentsRefuseWhatTheHostCannotUse) {
    struct Case {
        const char* name;
        // The call is stored and runs in the loop below, so a failure is reported under the name
        // of its row.
        std::function<std::string()> refusal;
        const char* expected;
    };
    const QVariantList option{"option"};
    // A reader has one message for several mistakes: an action in the wrong letter case and a
    // modifier that is a number give the same text for setShortcut. Values out of range count as
    // unusable too, so hour 24 is refused like a missing hour. An empty "language" is treated as
    // none, and bytes sent as text are not converted.
    const Case cases[] = {
        {"an action in other case",
         [&] {
             return refusalOf<SetShortcutRequest>(
                 QVariantMap{{"action", "Capture"}, {"key", "E"}, {"modifiers", option}});
         },
         "setShortcut requires action, key, and modifiers"},
        {"a modifier that is no text",
         [] {
             return refusalOf<SetShortcutRequest>(
                 QVariantMap{{"action", "capture"}, {"key", "E"}, {"modifiers", QVariantList{1}}});
         },
         "setShortcut requires action, key, and modifiers"},
        {"a capture without its source",
         [] {
             return refusalOf<SaveCaptureRequest>(
                 QVariantMap{{"surfaceUnit", "word"}, {"targetLanguage", "en"}});
         },
         "saveCapture requires surfaceUnit, targetLanguage, source"},
        {"an export as text",
         [] {
             return refusalOf<SaveExportFileRequest>(
                 QVariantMap{{"suggestedName", "words.csv"}, {"bytes", "a,b"}});
         },
         "saveExportFile needs suggestedName + bytes"},
        {"an hour no clock shows",
         [] {
             return refusalOf<DailyReminderRequest>(
                 QVariantMap{{"hour", 24}, {"minute", 0}, {"title", "t"}, {"body", "b"}});
         },
         "scheduleDailyReminder requires hour, minute, title, body"},
        {"a learning language left out",
         [] {
             return refusalOf<LearningLanguageRequest>(QVariantMap{{"language", ""}});
         },
         "no language"},
        {"a notification without a body",
         [] {
             return refusalOf<ImmediateNotificationRequest>(QVariantMap{{"title", "t"}});
         },
         "showImmediateNotification requires title, body"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.refusal(), c.expected);
    }
    // These two readers fall back instead of refusing. Without arguments the journal request
    // starts at 0 and has no limit.
    EXPECT_EQ(JournalPageRequest::fromArguments(QVariant()), (JournalPageRequest{0, std::nullopt}));
    // Mode names are matched with their letter case, so "Dark" is not "dark" and reads as System.
    EXPECT_EQ(AppearanceModeRequest::fromArguments(QVariantMap{{"mode", "Dark"}}).mode,
              AppearanceMode::System);
}

TEST(MessageCodec, AnswersWithoutWhatTheModuleNeedsFailToRead) {
    // The sequence number is required in this answer, as the path is in the next one.
    EXPECT_THROW(SavedCapture::fromMap({{"clientRowId", "ROW-1"}}), ChannelParseError);
    EXPECT_THROW(SavedExport::fromMap({{"revealed", true}}), ChannelParseError);
    // Every key is present here, but "modifiers" is a single text where a list is needed.
    EXPECT_THROW(ShortcutMessage::fromMap({{"action", "capture"},
                                           {"title", "Capture"},
                                           {"key", "E"},
                                           {"modifiers", "option"},
                                           {"display", "Alt+E"}}),
                 ChannelParseError);
    // A missing "revealed" reads as false; only the path is needed to read a saved export.
    EXPECT_EQ(SavedExport::fromMap({{"path", "/tmp/a.csv"}}), (SavedExport{"/tmp/a.csv", false}));
    EXPECT_EQ(shortcutActionFromName(u"wordBook"), ShortcutAction::WordBook);
    // Action names are exact, so a capital first letter finds no action.
    EXPECT_EQ(shortcutActionFromName(u"Capture"), std::nullopt);
}

TEST(MessageCodec, AShortcutRouteIsAnsweredByItsWireName) {
    // Each name is checked in both directions, so the writer and the reader cannot drift apart.
    const struct Case {
        ShortcutRoute route;
        const char* wire;
    } cases[] = {
        {ShortcutRoute::X11Keys, "x11"},
        {ShortcutRoute::Portal, "portal"},
        {ShortcutRoute::Commands, "commands"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wire);
        EXPECT_EQ(shortcutRouteName(c.route), QString::fromLatin1(c.wire));
        EXPECT_EQ(shortcutRouteFromAnswer(QString::fromLatin1(c.wire)), c.route);
    }
    // Nothing is guessed from a near match: another letter case, an empty text, a number and a
    // missing value all throw. So does a list holding the single text "x11", although QVariant can
    // convert such a list to that text.
    for (const QVariant& answer : {QVariant(), QVariant("Portal"), QVariant(""), QVariant(1),
                                   QVariant(QStringList{"x11"})}) {
        SCOPED_TRACE(answer.toString().toStdString());
        EXPECT_THROW(shortcutRouteFromAnswer(answer), ChannelParseError);
    }
}

} // namespace
