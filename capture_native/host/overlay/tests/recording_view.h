/*
 * Takes the place of the card's view in tests and turns commands into lines of text. Queries write
 * no line; they answer from public fields, which the build and set calls update and a test may
 * also set by hand. Booleans are written as 1 or 0 and enums as their integer, so expected lines
 * depend on the order of the enumerators. The describe() functions shorten a slot's state to a
 * word, plus its main text when it is ready.
 */
#pragma once

#include "capture_native/host/overlay/overlay_view.h"
#include "tests/support/qstring_printer.h"

#include <QRegularExpression>
#include <QStringList>
#include <ostream>
#include <utility>

namespace tarvelo::testing {

// Names the alternative the state holds. Data carried by the others, such as a failure's details,
// is left out of the line.
inline QString describe(const host::ExplanationSlotState& state) {
    using namespace host::explanation_slot;
    if (std::holds_alternative<Hidden>(state))
        return "hidden";
    if (std::holds_alternative<LangUnsupported>(state))
        return "langUnsupported";
    if (std::holds_alternative<Loading>(state))
        return "loading";
    if (std::holds_alternative<Failed>(state))
        return "failed";
    if (std::holds_alternative<NotAWord>(state))
        return "notAWord";
    // Reached when no test above matched. std::get throws if the variant holds something else, so
    // a new alternative needs its own branch before this line.
    return "ready " + std::get<Ready>(state).explanation.meaning;
}

// Loading, Failed and Ready are the context preview's own types here. The using-directive stays
// inside the function so that they do not clash with the explanation slot's types of the same
// names.
inline QString describe(const host::ContextPreviewSlot& slot) {
    using namespace host::context_preview;
    if (std::holds_alternative<Idle>(slot))
        return "idle";
    if (std::holds_alternative<Loading>(slot))
        return "loading";
    if (std::holds_alternative<Failed>(slot))
        return "failed";
    return "ready " + std::get<Ready>(slot).sentence;
}

// Keeps the card's texts and writes every call as one line, so a test can say what the
// card was told in one assertion.
class RecordingView : public host::OverlayView {
public:
    // A test can assign this and the sentence directly, as if the user had typed; that writes no
    // line.
    QString unit;
    QString sentence;
    // No method here changes it: a test sets it to make sentenceIsComposing() answer true.
    bool composing = false;
    bool notInSentence = false;
    // Grows until take() empties it, so a test calls take() after its setup to look at later calls
    // alone.
    QStringList log;

    // The log since the last call, cleared.
    QStringList take() { return std::exchange(log, {}); }
    // Only the lines that start with `prefix`.
    QStringList lines(const QString& prefix) const {
        // The prefix becomes part of a regular expression, so plain words match as they stand
        // while a plus sign, as in "pill 3+4", has to be escaped. The log itself is kept, unlike
        // with take().
        return log.filter(QRegularExpression("^" + prefix));
    }

    void setAppearance(platform::AppearanceMode mode) override {
        log << QString("appearance %1").arg(int(mode));
    }
    void buildCaptureCard(const host::OverlayCardContent& c) override {
        unit = c.unit;
        sentence = c.context;
        // A new card starts without the notice. The reset writes no line of its own, and
        // `composing` keeps its value.
        notInSentence = false;
        // A card for "luck" with target "de", no suggestion and not saved gives "build luck
        // target=de suggestion=- saved=0".
        log << QString("build %1 target=%2 suggestion=%3 saved=%4")
                   .arg(c.unit, c.targetLanguage, c.suggestedTarget.value_or("-"))
                   .arg(c.alreadySaved);
    }
    void buildNothingFoundCard(const QString& hint) override { log << "nothingFound " + hint; }
    void presentOnPointerScreen() override { log << "present"; }
    void hidePanel() override { log << "hide"; }
    QString unitText() const override { return unit; }
    QString sentenceText() const override { return sentence; }
    void setUnitText(const QString& text) override {
        // Stored as well as logged, so that unitText() then answers with the new text, as a real
        // field would.
        unit = text;
        log << "unitText " + text;
    }
    void focusUnitField(bool selectAll) override {
        log << QString("focusUnit selectAll=%1").arg(selectAll);
    }
    bool sentenceIsComposing() const override { return composing; }
    void setRequiredShown(bool shown, bool focused) override {
        log << QString("required %1 focused=%2").arg(shown).arg(focused);
    }
    void setUnitFocusLook(bool focused) override {
        log << QString("unitFocusLook %1").arg(focused);
    }
    void setDictionaryVisible(bool visible) override {
        log << QString("dictionary %1").arg(visible);
    }
    void setUnitHighlight(std::optional<host::TextRange> r) override {
        // Written as location+length: location 12 with length 11 gives "highlight 12+11". Clearing
        // the highlight gets a line too.
        log << (r ? QString("highlight %1+%2").arg(r->location).arg(r->length) : "highlight none");
    }
    void setNotInSentenceVisible(bool visible) override {
        // Kept because notInSentenceVisible() reads it back.
        notInSentence = visible;
        log << QString("notInSentence %1").arg(visible);
    }
    bool notInSentenceVisible() const override { return notInSentence; }
    void fitSentenceHeight() override { log << "fitSentence"; }
    void renderExplanation(const host::ExplanationSlotState& state, bool expanded) override {
        log << QString("explanation %1 expanded=%2").arg(describe(state)).arg(expanded);
    }
    void fadeInOriginSection() override { log << "fadeInOrigin"; }
    void renderContextPreview(const host::ContextPreviewSlot& slot, bool visible) override {
        log << QString("preview %1 visible=%2").arg(describe(slot)).arg(visible);
    }
    void setTargetButton(const QString& tag, const std::optional<QString>& suggestion) override {
        log << QString("targetButton %1 %2").arg(tag, suggestion.value_or("-"));
    }
    void showLanguageMenu(const QList<host::LanguageMenuEntry>& entries) override {
        // Titles are joined in the order given, the checked one with a star, as in "menu
        // *German|French". An empty list leaves "menu " with its trailing space.
        QStringList items;
        for (const auto& e : entries)
            items << (e.checked ? "*" : "") + e.title;
        log << "menu " + items.join("|");
    }
    void setSaveState(host::SaveButtonState state) override {
        log << QString("save %1").arg(int(state));
    }
    void showSaveHint(const QString& text) override { log << "hint " + text; }
    void showPromotionPill(host::TextRange r) override {
        log << QString("pill %1+%2").arg(r.location).arg(r.length);
    }
    void hidePromotionPill() override { log << "pill hidden"; }
    void collapseSentenceSelection() override { log << "collapseSelection"; }
    void showDictionary(const QString& word) override { log << "lookUp " + word; }
    void resizePanel(bool animated) override { log << QString("resize %1").arg(animated); }
    void announce(host::AnnouncementSource, const QString& text,
                  host::AnnouncementPriority priority) override {
        // The source is not written, so a test cannot tell from the log who announced the text.
        log << QString("announce %1 %2").arg(int(priority)).arg(text);
    }
};

} // namespace tarvelo::testing
