/*
 * Turns texts into IPA by forking child processes, each of which runs eSpeak NG in one voice over
 * a contiguous range of the texts. A child writes one line per text to a pipe, and the parent puts
 * line i of a share at position begin + i of the result. The match rests on position alone, so a
 * text must give exactly one line, even when its IPA is empty.
 */
#include "backend/lexicon/src/import/phonemizer.h"

#include <algorithm>
#include <cstdio>
#include <espeak-ng/speak_lib.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvelo::lexicon {

namespace {

// The range is half-open, from begin up to but not including end. start fills in child and output,
// which collect then uses.
struct Share {
    const char* voice;
    size_t begin;
    size_t end;
    pid_t child = -1;
    int output = -1;
};

std::string ipaOf(const std::string& text) {
    std::string ipa;
    const void* cursor = text.c_str();
    // Each call translates one clause and moves the cursor past it; the library sets the cursor to
    // null when the text is used up.
    while (cursor) {
        const char* clause = espeak_TextToPhonemes(&cursor, espeakCHARS_UTF8, espeakPHONEMES_IPA);
        if (clause && *clause) {
            if (!ipa.empty())
                ipa += ' ';
            ipa += clause;
        }
    }
    while (!ipa.empty() && (ipa.back() == ' ' || ipa.back() == '\n'))
        ipa.pop_back();
    // A newline left inside would read as an extra line in collect and shift the texts after it.
    std::replace(ipa.begin(), ipa.end(), '\n', ' ');
    return ipa;
}

// Runs in the forked child and leaves through _exit, so the parent's exit handlers and copied
// stdio buffers are not run or flushed a second time.
[[noreturn]] void runChild(const Share& share, const std::vector<std::string>& texts, int output) {
    if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT) < 0)
        _exit(3);
    espeak_VOICE voice{};
    voice.languages = share.voice;
    if (espeak_SetVoiceByProperties(&voice) != EE_OK)
        _exit(4);
    FILE* out = fdopen(output, "w");
    for (size_t i = share.begin; i < share.end; ++i)
        std::fprintf(out, "%s\n", ipaOf(texts[i]).c_str());
    // fclose writes out what is still buffered, so its result tells whether the last lines reached
    // the pipe.
    _exit(std::fclose(out) == 0 ? 0 : 5);
}

void start(Share& share, const std::vector<std::string>& texts) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        throw std::runtime_error("cannot make a pipe for eSpeak NG");
    share.child = fork();
    if (share.child < 0)
        throw std::runtime_error("cannot start an eSpeak NG process");
    if (share.child == 0) {
        close(pipeEnds[0]);
        runChild(share, texts, pipeEnds[1]);
    }
    // If the parent kept this end open, reading in collect would wait forever for the end of the
    // file.
    close(pipeEnds[1]);
    share.output = pipeEnds[0];
}

// Reads one share's lines to the end, then reaps its child.
std::vector<std::string> collect(Share& share) {
    std::vector<std::string> lines;
    FILE* in = fdopen(share.output, "r");
    std::string line;
    // The pipe is drained before waitpid: a child facing a full pipe blocks in its write and would
    // not exit.
    for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) {
        if (c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    std::fclose(in);
    int status = 0;
    waitpid(share.child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || lines.size() != share.end - share.begin)
        throw std::runtime_error(std::string("eSpeak NG failed for the voice ") + share.voice);
    return lines;
}

} // namespace

std::vector<Pronunciation> phonemize(const std::vector<std::string>& texts, int jobs) {
    // An odd number of jobs rounds down: 5 gives two children per voice, while 0 or 1 still gives
    // one.
    const size_t perVoice = static_cast<size_t>(std::max(1, jobs / 2));
    std::vector<Share> shares;
    for (const char* voice : {"en-us", "en-gb"}) {
        // Neighbouring shares meet without gap or overlap: 10 texts in 3 parts give 0 to 3, 3 to 6
        // and 6 to 10.
        for (size_t part = 0; part < perVoice; ++part)
            shares.push_back(
                {voice, texts.size() * part / perVoice, texts.size() * (part + 1) / perVoice});
    }
    // The children are all started before the first is read, so that they work side by side.
    for (Share& share : shares)
        start(share, texts);
    std::vector<Pronunciation> pronunciations(texts.size());
    for (Share& share : shares) {
        const std::vector<std::string> lines = collect(share);
        const bool us = std::string(share.voice) == "en-us";
        for (size_t i = 0; i < lines.size(); ++i)
            (us ? pronunciations[share.begin + i].us : pronunciations[share.begin + i].uk) =
                lines[i];
    }
    return pronunciations;
}

} // namespace tarvelo::lexicon
