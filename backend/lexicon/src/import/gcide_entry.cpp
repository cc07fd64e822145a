/*
 * Extracts the part of speech, etymology and definitions from the plain text of one dictionary
 * entry. parseGcideEntry first separates the header from the numbered senses, then tells
 * etymologies from grammar notes in the header's brackets, and last cleans each definition and
 * drops those of no use. Square brackets do triple duty here, as letter marks, notes and
 * etymologies, so the steps tell them apart by length, nesting and opening words. Missing parts
 * leave their fields empty; no exception is thrown for them.
 */
#include "backend/lexicon/src/import/gcide_entry.h"

#include <array>
#include <cctype>
#include <utility>

namespace tarvelo::lexicon {

namespace {

// Codes are compared with the whole text between the brackets, so "^a" (circumflex) and "a^"
// (breve) stay apart. Keep the array size equal to the number of rows: a larger one would leave an
// empty code at the end that matches "[]". A code longer than four bytes also needs the length
// limits of 5 in plainWebster and parseGcideEntry raised.
constexpr std::array<std::pair<std::string_view, std::string_view>, 58> kMarks = {{
    {"=a", "ā"},   {"=e", "ē"},   {"=i", "ī"},   {"=o", "ō"},  {"=u", "ū"},  {"=y", "ȳ"},
    {"=ae", "ǣ"},  {"=oo", "ōō"}, {"a^", "ă"},   {"e^", "ĕ"},  {"i^", "ĭ"},  {"o^", "ŏ"},
    {"u^", "ŭ"},   {"y^", "y̆"},   {"oo^", "ŏŏ"}, {"'a", "á"},  {"'e", "é"},  {"'i", "í"},
    {"'o", "ó"},   {"'u", "ú"},   {"`a", "à"},   {"`e", "è"},  {"`o", "ò"},  {"^a", "â"},
    {"^e", "ê"},   {"^i", "î"},   {"^o", "ô"},   {"^u", "û"},  {"\"a", "ä"}, {"\"e", "ë"},
    {"\"i", "ï"},  {"\"o", "ö"},  {"\"u", "ü"},  {"aum", "ä"}, {"ae", "æ"},  {"oe", "œ"},
    {"~e", "ẽ"},   {"~n", "ñ"},   {"~a", "ã"},   {".a", "ạ"},  {".r", "ṛ"},  {".u", "ụ"},
    {".n", "ṇ"},   {".t", "ṭ"},   {".m", "ṃ"},   {",c", "ç"},  {"-o", "o"},  {"-e", "e"},
    {"-u", "u"},   {"-i", "i"},   {"imac", "ī"}, {"eth", "ð"}, {"th", "þ"},  {"ng", "ŋ"},
    {"yogh", "ȝ"}, {"deg", "°"},  {"root", "√"}, {"asl", "ʻ"},
}};

// Returns a view into the caller's storage, so it is valid only as long as the text passed in.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// Collapses each run of blanks into one space: " a \n  b " becomes "a b". A space is written only
// when another character follows, so none is left at either end.
std::string oneLine(std::string_view text) {
    std::string line;
    bool space = false;
    for (char c : text) {
        if (c == '\n' || c == ' ' || c == '\t') {
            space = !line.empty();
            continue;
        }
        if (space)
            line += ' ';
        space = false;
        line += c;
    }
    return line;
}

// Grammar notes share the brackets with etymologies: "[imp. & p. p. {Banked}]", "[Obs.]".
bool isGrammarNote(std::string_view note) {
    // Only the start is compared, so "Obs" covers both "Obs." and "Obsolete".
    for (std::string_view start :
         {"imp.",   "pl.",   "p. p.",   "p. pr.", "Compar.",    "Written", "Obs",   "R.",
          "Colloq", "1913",  "Webster", "PJC",    "Archaic",    "Eng.",    "Scot.", "U. S.",
          "Slang",  "Local", "Sing.",   "Also",   "Prov. Eng.", "Rare",    "Poetic"}) {
        if (note.starts_with(start))
            return true;
    }
    return false;
}

std::string partOfSpeech(std::string_view header) {
    // The label follows the pronunciation: `Bank \Bank\ (b[a^][ng]k), n. [...]`.
    const size_t first = header.find('\\');
    const size_t second = first == std::string_view::npos ? first : header.find('\\', first + 1);
    // Without a pronunciation between two backslashes there is no reliable place to look for the
    // label.
    if (second == std::string_view::npos)
        return {};
    std::string_view rest = header.substr(second + 1);
    // Skips the parenthesised pronunciation only when it follows at once; a later ")" may lie
    // beyond the label. In the example above, ", n. [...]" is left, then "n. [...]", and the cut
    // at "[" leaves "n.".
    if (const size_t close = rest.starts_with(" (") ? rest.find(')') : std::string_view::npos;
        close != std::string_view::npos)
        rest.remove_prefix(close + 1);
    while (!rest.empty() && (rest.front() == ',' || rest.front() == ' ' || rest.front() == '\n'))
        rest.remove_prefix(1);
    const size_t end = rest.find_first_of("[;\n");
    const std::string label = oneLine(trimmed(rest.substr(0, end)));
    // "n. pl." also counts as "n" and "v. t." as "v". Adverbs become "r"; other labels, such as
    // "prep.", are kept up to the first punctuation mark.
    if (label.starts_with("n.") || label.starts_with("n "))
        return "n";
    if (label.starts_with("v."))
        return "v";
    if (label.starts_with("a.") || label.starts_with("adj"))
        return "a";
    if (label.starts_with("adv"))
        return "r";
    return label.substr(0, label.find_first_of(";,("));
}

// A bracket's partner, past the marks nested in it ("[AS. m[=u]s]").
size_t matchingBracket(std::string_view text, size_t open) {
    // text[open] must be the opening bracket itself. In the example above the depth goes 1, 2, 1,
    // 0 and the last bracket is returned; an unclosed one gives npos.
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == '[')
            ++depth;
        else if (text[i] == ']' && --depth == 0)
            return i;
    }
    return std::string_view::npos;
}

// Obsolete senses and bare cross-references explain nothing to a learner.
bool isUseful(const std::string& definition) {
    // Expects text from cleanDefinition; plainWebster leaves "[Obs.]" in place because it is not a
    // letter mark.
    return definition.size() > 3 && definition.find("[Obs") == std::string::npos &&
           !definition.starts_with("See ") && !definition.starts_with("Same as");
}

std::string cleanDefinition(std::string_view text) {
    // Line breaks go first, so a marker such as " [1913" is found even where the source wrapped
    // its line before it.
    std::string plain = plainWebster(oneLine(text));
    // Citations ("--Shak.") and source notes end the useful text; "; -- used in …" is a note
    // on use and stays.
    for (size_t at = plain.find(" --"); at != std::string::npos; at = plain.find(" --", at + 1)) {
        // A capital right after the dashes marks a citation. In "; -- used in" a space follows
        // them, so the search moves on to the next " --".
        if (at + 3 < plain.size() && std::isupper(static_cast<unsigned char>(plain[at + 3]))) {
            plain.erase(at);
            break;
        }
    }
    // Each marker cuts at its first occurrence, and what remains is searched for the next one.
    for (std::string_view end : {" [1913", " [Webster", " [PJC", " [WordNet"}) {
        const size_t at = plain.find(end);
        if (at != std::string::npos)
            plain.erase(at);
    }
    return std::string(trimmed(plain));
}

} // namespace

// Drops the braces, asterisks, quotes and backquotes of the markup and replaces known marks. In
// "m[=u]s" the bracket at 1 closes at 4, "=u" is looked up, and the result is "mūs". A bracket
// that matches no code is copied as it stands.
std::string plainWebster(std::string_view text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{' || c == '}' || c == '*' || c == '"' || c == '`')
            continue;
        if (c == '[') {
            const size_t close = text.find(']', i);
            // A distance of 5 leaves room for four characters, the length of the longest codes,
            // such as "yogh". Looking at the whole mark here also keeps the quotes and backquotes
            // in codes from being dropped above.
            if (close != std::string_view::npos && close - i <= 5) {
                const std::string_view mark = text.substr(i + 1, close - i - 1);
                bool found = false;
                for (const auto& [code, letter] : kMarks) {
                    if (code == mark) {
                        plain += letter;
                        found = true;
                        break;
                    }
                }
                if (found) {
                    // The loop's own increment then steps past the closing bracket.
                    i = close;
                    continue;
                }
            }
        }
        plain += c;
    }
    return plain;
}

GcideEntry parseGcideEntry(std::string_view text) {
    GcideEntry entry;
    const size_t headerEnd = text.find("\n   1.");
    const size_t paragraphEnd = text.find("\n\n");
    // npos is the largest value, so min() picks whichever end exists, and substr() takes the whole
    // text when neither does.
    const std::string_view header = text.substr(0, std::min(headerEnd, paragraphEnd));
    entry.pos = partOfSpeech(header);
    // Without an etymology the body starts after the first line. A one-line header gives npos,
    // which rules out the fallback at the end.
    size_t etymologyEnd = header.find('\n');
    for (size_t open = header.find('['); open != std::string_view::npos;
         open = header.find('[', open + 1)) {
        const size_t close = matchingBracket(header, open);
        if (close == std::string_view::npos)
            break;
        // Marks such as "[a^]" sit inside words; a note is longer.
        if (close - open <= 5)
            continue;
        const std::string note = oneLine(header.substr(open + 1, close - open - 1));
        // Resumes after the note, so the marks nested in it are not taken for notes themselves.
        open = close;
        if (!isGrammarNote(note)) {
            entry.etymology = plainWebster(note);
            etymologyEnd = close;
            break;
        }
    }
    // Numbered definitions "   1. …", or the header's own text after the etymology.
    for (size_t at = text.find("\n   1."); at != std::string_view::npos;) {
        // at + 4 skips the line break and three spaces to reach the number, and the body starts
        // after its period, which also works for "10.".
        size_t start = text.find('.', at + 4) + 1;
        size_t next = std::string_view::npos;
        // Takes the lowest number from 2 to 39 that still occurs after this sense, so a gap such
        // as 1., 3. is bridged. When none is left, next stays npos and ends the outer loop.
        for (int n = 2; n < 40; ++n) {
            const std::string marker = "\n   " + std::to_string(n) + ".";
            if (const size_t found = text.find(marker, start); found != std::string_view::npos) {
                next = found;
                break;
            }
        }
        // A blank line ends a sense even when its successor comes later, which leaves out the
        // paragraphs in between.
        const std::string_view body =
            text.substr(start, std::min(next, text.find("\n\n", start)) - start);
        if (std::string definition = cleanDefinition(body); isUseful(definition))
            entry.definitions.push_back(std::move(definition));
        at = next;
    }
    // An entry of one paragraph ends with the text.
    const size_t bodyEnd = std::min(paragraphEnd, text.size());
    // The comparison also keeps the length below from wrapping under zero.
    if (entry.definitions.empty() && etymologyEnd < bodyEnd) {
        const std::string_view body = text.substr(etymologyEnd + 1, bodyEnd - etymologyEnd - 1);
        if (std::string definition = cleanDefinition(body); isUseful(definition))
            entry.definitions.push_back(std::move(definition));
    }
    return entry;
}

} // namespace tarvelo::lexicon
