/*
 * Holds two fixed sets of English paragraphs, each built once on first use and handed out by
 * reference. The first set is plain ASCII; the second adds curly quotes, curly apostrophes and
 * dashes. Both keep the form that wordsOf() in prose_window.cpp splits: a sentence ends in a full
 * stop, question mark or exclamation mark, perhaps closed by a quote mark, and one space parts it
 * from the next. The texts are constant, so a page set from them has the same words on every run.
 */
#include "tests/support/prose_text.h"

namespace tarvelo::testing {

// The returned list lives until the program ends, so a caller may keep the reference. A copy is
// cheap, because Qt lists share their data until one of them is changed, and changing the copy
// leaves this list as it is.
const QStringList& proseParagraphs() {
    // The compiler joins neighbouring literals with nothing between them, so each piece but a
    // paragraph's last must end in its own space. Without the one after "outside." the first
    // paragraph would read "outside.Students": one word, and no sentence end found there. Commas
    // between the QStringLiteral calls part the paragraphs, 14 here. Abbreviations must stay out,
    // since "Mr. Hill" would be cut into two sentences after "Mr.". The museum paragraph has a
    // question inside it and the owl paragraph ends in an exclamation mark, so all three sentence
    // ends occur.
    static const QStringList paragraphs{
        QStringLiteral(
            "The headmaster's office had a clock that ticked loudly enough to be heard outside. "
            "Students waiting on the bench in the corridor counted the seconds without meaning to. "
            "Nobody ever asked why the clock was so loud, and nobody ever moved it."),
        QStringLiteral(
            "Learning a language from a book is slow, but reading what you enjoy is faster. "
            "Every new word you meet in a real sentence brings its neighbours along with it. "
            "After a while the neighbours start to feel like old friends who visit often."),
        QStringLiteral(
            "The river rose quickly during the night and covered the lower fields. "
            "By morning the farmers had moved their animals to the hill behind the village, "
            "where the grass was wet but safe. "
            "Children watched the brown water from the bridge until their parents called them "
            "home."),
        QStringLiteral(
            "A good map tells you where you are, but a good guide tells you why it matters. "
            "The old town has narrow streets that turn without warning and open onto quiet "
            "squares. "
            "Visitors who wander without a plan often find the best cafes."),
        QStringLiteral(
            "She kept a small notebook in her coat pocket for words she did not know. "
            "At the end of each week she copied them onto cards and tested herself on the train. "
            "Within a year the notebook was full, and her reading had become much easier."),
        QStringLiteral("The museum opened a new room for maps drawn by sailors centuries ago. "
                       "Some of the coastlines are strangely accurate, while others wander into "
                       "pure invention. "
                       "Why did the mapmakers draw islands that never existed? "
                       "Perhaps they trusted a story more than their own eyes."),
        QStringLiteral(
            "Bread rises because tiny living cells feed on sugar and release gas. "
            "A warm kitchen helps the dough grow, while a cold one slows everything down. "
            "Patient bakers let the dough rest overnight and are rewarded with a deeper flavour."),
        QStringLiteral(
            "The train was late again, so the passengers on the platform began to talk. "
            "A woman with a violin case explained that she played in an orchestra across the city. "
            "By the time the train arrived, half the platform knew the program for Saturday."),
        QStringLiteral("Owls can turn their heads much further than people can. "
                       "Their eyes are fixed in place, so the whole head must move to follow a "
                       "sound in the dark. "
                       "This is one reason they are such quiet and effective hunters!"),
        QStringLiteral(
            "Writing by hand forces you to slow down and choose your words with care. "
            "Many writers draft their first pages on paper before they ever open a computer. "
            "They say the pen keeps them honest, because crossing out a line leaves a visible "
            "mark."),
        QStringLiteral("On clear winter evenings the mountain looked close enough to touch. "
                       "In summer a haze settled over the valley and hid it for weeks at a time. "
                       "The villagers judged the weather by how much of the peak they could see."),
        QStringLiteral("A library card is one of the most valuable things a child can own. "
                       "It opens a door to thousands of stories, atlases and encyclopedias without "
                       "costing a coin. "
                       "Librarians remember the readers who come back every week, and they save "
                       "new books for them."),
        QStringLiteral("The garden behind the house was wild when the family first arrived. "
                       "They cleared the weeds slowly, keeping the old roses that still bloomed "
                       "along the wall. "
                       "Two summers later there were beans, tomatoes and a bench in the shade of "
                       "an apple tree."),
        QStringLiteral(
            "Some words are hard to translate because they carry a whole way of living inside "
            "them. "
            "A single word in one language may need a full sentence in another. "
            "Translators often keep a list of such words and argue about them over coffee."),
    };
    // Initialisation of a local static is thread-safe in C++, so two threads that make the first
    // call together still get one complete list.
    return paragraphs;
}

// Built and shared the same way as the plain set. These eight paragraphs exercise what the plain
// ones can't: punctuation outside ASCII that touches a word, sits inside it or joins it to the
// next one.
const QStringList& typographicProseParagraphs() {
    static const QStringList paragraphs{
        QStringLiteral(
            "The lighthouse keeper\u2019s daughter knew every ship that passed the point. "
            "She wrote their names in a ledger\u2014some of them twice, when a storm turned them "
            "back. "
            "\u201cA ship that comes back isn\u2019t a failure,\u201d her father said, "
            "\u201cit\u2019s "
            "a careful one.\u201d"),
        QStringLiteral(
            "Our neighbour\u2019s bakery opens at six, long before the street wakes up. "
            "The queue on Saturdays reaches the corner\u2014sometimes the tram stop beyond it. "
            "Nobody minds the wait, because the first loaves are still warm."),
        QStringLiteral(
            "The old bridge was built between 1820\u20131834 from stone cut in the valley. "
            "Engineers who studied it later couldn\u2019t find a single crack in its arches. "
            "Today\u2019s traffic is far heavier, yet the bridge carries it without complaint."),
        QStringLiteral(
            "\u201cWhere does the river go?\u201d the boy asked his grandmother one evening. "
            "She pointed past the mill and said it didn\u2019t stop until it met the sea. "
            "He decided, there and then, that he\u2019d follow it one day."),
        QStringLiteral(
            "Chess players often talk about the \u2018quiet move\u2019 that changes everything. "
            "It doesn\u2019t capture a piece or give check; it simply improves a position. "
            "Beginners overlook such moves\u2014experts spend years learning to find them."),
        QStringLiteral(
            "The festival\u2019s organisers counted more visitors than ever before. "
            "Stalls sold honey, wool and cheese from farms across the region\u2014most of it by "
            "noon. "
            "By evening the square was quiet again, and the lanterns were lit one by one."),
        QStringLiteral(
            "A climber\u2019s most important tool isn\u2019t the rope but patience. "
            "Weather on the ridge changes within minutes, and the mountain doesn\u2019t forgive "
            "haste. "
            "Those who turn back in time usually return the following summer."),
        QStringLiteral(
            "The recipe in my aunt\u2019s notebook says \u201ca handful of flour\u201d and nothing "
            "more. "
            "Her hands were smaller than mine, so my bread never tastes quite the same. "
            "I\u2019ve stopped measuring and started guessing, which she\u2019d have liked."),
    };
    // The order of the paragraphs is part of what callers see: an index into the list, or a page
    // filled from its start, picks other text once a paragraph is inserted or moved.
    return paragraphs;
}

} // namespace tarvelo::testing
