/*
 * Builds the JSON texts that describe an Anki collection: general settings, the note type, the
 * decks and their scheduling options. Each function fills an ordered JSON object and returns it as
 * compact text, and the deck builder stores the four texts in the single row of its col table.
 * They refer to each other through ids: the settings name the default deck and the note type, the
 * note type names the export deck, and both decks name option group 1. A changed id or field order
 * has to be carried through all of them and the inserted notes.
 */
#include "tarvelo_app_core/src/anki/anki_collection_config.h"

#include <nlohmann/json.hpp>

namespace tarvelo::app_core::anki {

namespace {

using Json = nlohmann::ordered_json;

// The class .tarvelo-context is used by the div in kAnswerFormat; the two names have to stay the
// same.
const char* const kStyleSheet = ".card {\n"
                                "  font-family: -apple-system, \"Helvetica Neue\", Arial, "
                                "sans-serif;\n"
                                "  font-size: 20px;\n"
                                "  text-align: center;\n"
                                "  color: #2b2320;\n"
                                "  background-color: #faf6f0;\n"
                                "}\n"
                                ".tarvelo-context {\n"
                                "  margin-top: 14px;\n"
                                "  font-size: 16px;\n"
                                "  font-style: italic;\n"
                                "  color: #6f655c;\n"
                                "}\n";

// The names in braces are field names of the note type and must match those in
// collectionNoteTypes. The part between {{#Context}} and {{/Context}} is shown only when that
// field is not empty, so a word without a context gets no empty block.
const char* const kAnswerFormat = "{{FrontSide}}\n\n<hr id=\"answer\">\n\n{{Definition}}\n"
                                  "{{#Context}}<div class=\"tarvelo-context\">{{Context}}</div>"
                                  "{{/Context}}";

// Opens the document environment that latexPost in collectionNoteTypes closes.
const char* const kLatexPre = "\\documentclass[12pt]{article}\n"
                              "\\special{papersize=3in,5in}\n"
                              "\\usepackage[utf8]{inputenc}\n"
                              "\\usepackage{amssymb,amsmath}\n"
                              "\\pagestyle{empty}\n"
                              "\\setlength{\\parindent}{0in}\n"
                              "\\begin{document}\n";

// ord is the zero-based position of the field, and it has to agree with both its place in the
// "flds" array and the order in which a note's values are joined.
Json field(const char* name, int ord) {
    Json f;
    f["name"] = name;
    f["ord"] = ord;
    f["font"] = "Arial";
    f["media"] = Json::array();
    f["rtl"] = false;
    f["size"] = 20;
    f["sticky"] = false;
    return f;
}

// The note type has this single template with ord 0, so each note has one card, and the inserted
// cards carry the same ord. The front shows the word alone.
Json cardTemplate() {
    Json t;
    t["name"] = "Card 1";
    t["ord"] = 0;
    t["qfmt"] = "{{Word}}";
    t["afmt"] = kAnswerFormat;
    t["bqfmt"] = "";
    t["bafmt"] = "";
    t["bfont"] = "";
    t["bsize"] = 0;
    t["did"] = nullptr;
    return t;
}

// The ordered JSON type keeps keys in the order they are assigned, so moving a line here changes
// the output. "conf" 1 points at the group that collectionDeckOptions writes under the key "1".
Json deck(std::int64_t id, const char* name, const char* desc, int extendNew, std::int64_t mod,
          int usn) {
    const Json zeroPair = Json::array({0, 0});
    Json d;
    d["collapsed"] = false;
    d["conf"] = 1;
    d["desc"] = desc;
    d["dyn"] = 0;
    d["extendNew"] = extendNew;
    d["extendRev"] = 50;
    d["id"] = id;
    d["lrnToday"] = zeroPair;
    d["mod"] = mod;
    d["name"] = name;
    d["newToday"] = zeroPair;
    d["revToday"] = zeroPair;
    d["timeToday"] = zeroPair;
    d["usn"] = usn;
    return d;
}

} // namespace

// The current deck is the default one, which collectionDecks therefore has to write as well. The
// note type id is given as text here, while deck ids are numbers.
std::string collectionConf() {
    Json conf;
    conf["activeDecks"] = Json::array({kDefaultDeckId});
    conf["addToCur"] = true;
    conf["collapseTime"] = 1200;
    conf["curDeck"] = kDefaultDeckId;
    conf["curModel"] = std::to_string(kNoteTypeId);
    conf["dueCounts"] = true;
    conf["estTimes"] = true;
    conf["newBury"] = true;
    conf["newSpread"] = 0;
    conf["nextPos"] = 1;
    conf["sortBackwards"] = false;
    conf["sortType"] = "noteFld";
    conf["timeLim"] = 0;
    return conf.dump();
}

std::string collectionNoteTypes(std::int64_t nowSec) {
    Json model;
    model["css"] = kStyleSheet;
    model["did"] = kDeckId;
    model["flds"] = Json::array({field("Word", 0), field("Definition", 1), field("Context", 2)});
    model["id"] = std::to_string(kNoteTypeId);
    model["latexPost"] = "\\end{document}";
    model["latexPre"] = kLatexPre;
    model["latexsvg"] = false;
    model["mod"] = nowSec;
    model["name"] = "Tarvelo";
    // Says that template 0 needs all fields of the list [0], that is, a card exists when Word is
    // filled. Moving Word to another position would mean changing this and "sortf" too.
    model["req"] = Json::array({Json::array({0, "all", Json::array({0})})});
    model["sortf"] = 0;
    model["tags"] = Json::array();
    model["tmpls"] = Json::array({cardTemplate()});
    model["type"] = 0;
    model["usn"] = -1;
    model["vers"] = Json::array();
    Json models;
    // The key repeats the model's own id, and the notes refer to the same number in their mid
    // column.
    models[std::to_string(kNoteTypeId)] = std::move(model);
    return models.dump();
}

std::string collectionDecks(std::int64_t nowSec) {
    Json decks;
    // The default deck gets a fixed modification time, so it is identical in every export. Only
    // the export's own deck carries nowSec, together with usn -1, which marks it as changed
    // locally and not yet synced.
    decks[std::to_string(kDefaultDeckId)] = deck(kDefaultDeckId, "Default", "", 10, 1425279151, 0);
    decks[std::to_string(kDeckId)] =
        deck(kDeckId, "Tarvelo", "Captured with Tarvelo", 0, nowSec, -1);
    return decks.dump();
}

std::string collectionDeckOptions() {
    Json lapse;
    lapse["delays"] = Json::array({10});
    lapse["leechAction"] = 0;
    lapse["leechFails"] = 8;
    lapse["minInt"] = 1;
    lapse["mult"] = 0;
    // Named fresh because new is a C++ keyword; it is stored under the key "new" below.
    Json fresh;
    fresh["bury"] = true;
    fresh["delays"] = Json::array({1, 10});
    fresh["initialFactor"] = 2500;
    fresh["ints"] = Json::array({1, 4, 7});
    fresh["order"] = 1;
    fresh["perDay"] = 20;
    fresh["separate"] = true;
    Json rev;
    rev["bury"] = true;
    rev["ease4"] = 1.3;
    rev["fuzz"] = 0.05;
    rev["ivlFct"] = 1;
    rev["maxIvl"] = 36500;
    rev["minSpace"] = 1;
    rev["perDay"] = 100;
    Json options;
    options["autoplay"] = true;
    options["id"] = 1;
    options["lapse"] = std::move(lapse);
    options["maxTaken"] = 60;
    options["mod"] = 0;
    options["name"] = "Default";
    options["new"] = std::move(fresh);
    options["replayq"] = true;
    options["rev"] = std::move(rev);
    options["timer"] = 0;
    options["usn"] = 0;
    Json dconf;
    dconf["1"] = std::move(options);
    return dconf.dump();
}

} // namespace tarvelo::app_core::anki
