#pragma once

#include <QString>

namespace tarvelo::bench {

struct DrainFigures {
    double totalMs = 0;
    // The longest time the main thread went without running its event loop.
    double longestStallMs = 0;
    // From the drain's start until a reader of the store finds a word.
    double firstWordMs = 0;
    // The active words in the store afterwards.
    qsizetype words = 0;
};

// The host's plug-in over the journal in `journalFolder` and the UI module's capture
// repository over a new local store below `dataFolder`, joined by an in-process channel:
// opens the repository (which drains the whole journal) and measures it. Needs a
// QCoreApplication; main thread.
DrainFigures drainThroughChannel(const QString& journalFolder, const QString& dataFolder);

} // namespace tarvelo::bench
