#pragma once

#include <iosfwd>
#include <string>

// Replays captures: snapshot maps as JSON, one per line, through the capture cascade.
namespace tarvelo::capture_replay {

// One snapshot line in, one result line out (no line break): the result's word, sentence,
// context, source, confidence and detected language, then the target language chosen for
// `learningLanguage` and the suggested one. A line that is not a JSON object or not a
// snapshot gives {"error": "..."} instead.
std::string replayLine(const std::string& line, const std::string& learningLanguage, bool* ok);

// Replays every non-blank line of `in` to `out`; failures also go to `errors` with their
// line number. Answers how many lines failed.
int replayStream(std::istream& in, std::ostream& out, std::ostream& errors,
                 const std::string& learningLanguage);

} // namespace tarvelo::capture_replay
