/*
 * Turns the abbreviated etymologies of an old dictionary into a readable sentence and a list of
 * historical steps. The text is cut where comparisons begin, split into tokens and paired up as
 * language and form; those pairs then give both the sentence, newest first, and the steps, oldest
 * first. Words without an etymology of their own can borrow the steps of the word they are formed
 * from. Nothing is kept between calls except the constant table of languages.
 */
#include "backend/lexicon/src/import/etymology.h"

#include <map>
#include <sstream>

namespace tarvelo::lexicon {

namespace {

// Webster's abbreviations. Its "OE." is the English of 1150–1500, now called Middle English;
// its "AS." (Anglo-Saxon) is now called Old English.
const std::map<std::string, std::string>& languages() {
    // The keys keep their final period because tokens are looked up whole: "L." is found, "L" or
    // "L.," is not.
    static const std::map<std::string, std::string> names = {
        {"L.", "Latin"},
        {"LL.", "Late Latin"},
        {"NL.", "New Latin"},
        {"ML.", "Medieval Latin"},
        {"F.", "French"},
        {"OF.", "Old French"},
        {"Of.", "Old French"},
        {"Fr.", "French"},
        {"Gr.", "Greek"},
        {"LGr.", "Late Greek"},
        {"NGr.", "Modern Greek"},
        {"OE.", "Middle English"},
        {"ME.", "Middle English"},
        {"AS.", "Old English"},
        {"E.", "English"},
        {"G.", "German"},
        {"OHG.", "Old High German"},
        {"MHG.", "Middle High German"},
        {"LG.", "Low German"},
        {"D.", "Dutch"},
        {"OD.", "Old Dutch"},
        {"Icel.", "Icelandic"},
        {"Sw.", "Swedish"},
        {"OSw.", "Old Swedish"},
        {"Dan.", "Danish"},
        {"Norw.", "Norwegian"},
        {"Sp.", "Spanish"},
        {"OSp.", "Old Spanish"},
        {"It.", "Italian"},
        {"OIt.", "Old Italian"},
        {"Pg.", "Portuguese"},
        {"Pr.", "Provençal"},
        {"Prov.", "Provençal"},
        {"Skr.", "Sanskrit"},
        {"Goth.", "Gothic"},
        {"OS.", "Old Saxon"},
        {"W.", "Welsh"},
        {"Gael.", "Gaelic"},
        {"Ir.", "Irish"},
        {"OIr.", "Old Irish"},
        {"Ar.", "Arabic"},
        {"Heb.", "Hebrew"},
        {"Per.", "Persian"},
        {"Pers.", "Persian"},
        {"OPer.", "Old Persian"},
        {"Hind.", "Hindi"},
        {"Russ.", "Russian"},
        {"OFries.", "Old Frisian"},
        {"Fries.", "Frisian"},
        {"Lith.", "Lithuanian"},
        {"Armor.", "Breton"},
        {"Turk.", "Turkish"},
        {"Scand.", "Scandinavian"},
        {"Corn.", "Cornish"},
        {"Chin.", "Chinese"},
        {"Jap.", "Japanese"},
        {"Malay.", "Malay"},
        {"Slav.", "Slavic"},
        {"OSlav.", "Old Slavic"},
        {"Pol.", "Polish"},
        {"Arm.", "Armenian"},
        {"Celt.", "Celtic"},
        {"Norm.", "Norman"},
        {"Mex.", "Mexican Spanish"},
        {"Braz.", "Brazilian Portuguese"},
        {"Peruv.", "Peruvian"},
        {"Hung.", "Hungarian"},
        {"Finn.", "Finnish"},
        {"Bohem.", "Czech"},
        {"Egypt.", "Egyptian"},
        {"Syr.", "Syriac"},
    };
    return names;
}

// Strips both ends but leaves the inside alone: "(banca)," becomes "banca", and a token of
// punctuation only becomes empty.
std::string trimPunctuation(std::string word) {
    while (!word.empty() && std::string(",;:.()").find(word.back()) != std::string::npos)
        word.pop_back();
    while (!word.empty() && std::string(",;:.()").find(word.front()) != std::string::npos)
        word.erase(0, 1);
    return word;
}

// Where the chain of the word's own ancestors ends: comparisons and cross-references follow.
size_t chainEnd(const std::string& text) {
    size_t end = text.size();
    // The earliest marker in the text wins, whatever its place in this list: in "It. balcone; cf.
    // It. balco" the "; " at 11 comes before "cf." at 13, leaving "It. balcone". With no marker
    // the whole text is the chain.
    for (const char* marker : {"akin to", "cf.", "Cf.", "See ", "see ", "Compare", "; "}) {
        const size_t at = text.find(marker);
        if (at != std::string::npos && at < end)
            end = at;
    }
    return end;
}

struct Step {
    std::string language;
    std::string form;
};

// Pairs each language with the first usable token after it. "F. banque, fr. It. banca" gives
// French banque and Italian banca: "banque," fills the first step, "fr." is passed over, and "It."
// opens the next.
std::vector<Step> chainSteps(const std::string& chain) {
    std::vector<Step> steps;
    std::istringstream words(chain);
    std::string token;
    bool expectForm = false;
    while (words >> token) {
        // A parenthesis may open right before a language, as in "(L.", and would hide it from the
        // lookup.
        const std::string bare = token.front() == '(' ? token.substr(1) : token;
        const auto language = languages().find(bare);
        if (language != languages().end()) {
            steps.push_back({language->second, {}});
            expectForm = true;
            continue;
        }
        // The form follows its language; glosses and variants after it are left out.
        if (!expectForm || token == "fr." || token == "from")
            continue;
        // expectForm is set only after a step has been added, so back() is valid here. A token
        // that trims to nothing leaves the flag set, and the next token is tried as the form.
        steps.back().form = trimPunctuation(token);
        expectForm = steps.back().form.empty();
    }
    // A language with no form after it, such as one followed directly by another language, says
    // too little to be a step.
    std::vector<Step> named;
    for (Step& step : steps) {
        if (!step.form.empty())
            named.push_back(std::move(step));
    }
    return named;
}

} // namespace

// Returns an empty Origin when the etymology holds nothing but periods and spaces. For "bank" with
// "F. banque, fr. It. banca" the core is "From French banque, from Italian banca." and the
// evolution is "Italian — banca", "French — banque", "English — bank".
Origin originFromEtymology(const std::string& etymology, const std::string& word) {
    Origin origin;
    std::string text = etymology;
    // The final period goes first because each core built below adds its own.
    while (!text.empty() && (text.back() == '.' || text.back() == ' '))
        text.pop_back();
    if (text.empty())
        return origin;
    const std::vector<Step> steps = chainSteps(text.substr(0, chainEnd(text)));
    // The core takes the full text here, not just the part before the first marker, and evolution
    // stays empty.
    if (steps.empty()) {
        origin.core = text + ".";
        return origin;
    }
    origin.core = "From";
    for (size_t i = 0; i < steps.size(); ++i)
        origin.core += (i == 0 ? " " : ", from ") + steps[i].language + " " + steps[i].form;
    origin.core += ".";
    // Etymologies run from the nearest ancestor back, while evolution is oldest first, hence the
    // reverse walk.
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        origin.evolution.push_back(step->language + " — " + step->form);
    // The front step is the most recent one; if it is already English, the word itself is not
    // added again. "Middle English" is a different name and does not count.
    if (steps.front().language != "English")
        origin.evolution.push_back("English — " + word);
    return origin;
}

Origin derivedOrigin(const Origin& base, const std::string& baseWord, const std::string& suffix,
                     const std::string& word) {
    Origin origin;
    origin.core = "Formed in English from " + baseWord + " + -" + suffix + ".";
    // The base's own English steps are dropped, since baseWord is added again below and would
    // otherwise appear twice. For "quick" + "-ly", the older steps are followed by "English —
    // quick" and "English — quickly". "Middle English — " does not start with the prefix, so it
    // stays.
    for (const std::string& step : base.evolution) {
        if (!step.starts_with("English — "))
            origin.evolution.push_back(step);
    }
    origin.evolution.push_back("English — " + baseWord);
    origin.evolution.push_back("English — " + word);
    return origin;
}

} // namespace tarvelo::lexicon
