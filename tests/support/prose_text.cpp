#include "tests/support/prose_text.h"

namespace tarvelo::testing {

const QStringList& proseParagraphs() {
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
    return paragraphs;
}

} // namespace tarvelo::testing
