/*
 * Replays random review sequences through our scheduler and compares the card after each review
 * with what ts-fsrs returned for the same input. The reference runs once, for all sequences
 * together, before the loop; the loop then carries our own card forward from review to review. Due
 * times and counters must match exactly, while stability and difficulty may differ by the
 * tolerance.
 */
#include "backend/scheduling/src/scheduler.h"
#include "backend/scheduling/src/utc_days.h"
#include "backend/scheduling/tests/reference_scheduler.h"
#include "backend/scheduling/tests/review_sequences.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace tarvelo::scheduling::testing {
namespace {

constexpr int sequenceCount = 400;
constexpr std::uint64_t seed = 20261218;
constexpr double tolerance = 1e-6;

std::string describe(const Card& card) {
    char text[200];
    std::snprintf(text, sizeof text, "state %d step %d reps %d lapses %d due %lld s %.8f d %.8f",
                  static_cast<int>(card.state), card.step, card.reps, card.lapses,
                  static_cast<long long>(card.dueAt), card.stability, card.difficulty);
    return text;
}

TEST(ReferenceComparison, RandomSequencesAgreeWithTsFsrs) {
    const auto install = findReference();
    if (install.missing) {
        // On a CI run a missing reference is a failure, so the comparison cannot drop out
        // unnoticed; elsewhere the test is skipped.
        if (qgetenv("CI") == "true")
            FAIL() << install.missing->toStdString();
        GTEST_SKIP() << "Not compared with ts-fsrs: " << install.missing->toStdString();
    }
    const auto sets = parameterSets();
    const auto sequences = randomSequences(sequenceCount, seed);
    const auto reference = runReference(install, sets, sequences);
    ASSERT_TRUE(reference);
    EXPECT_TRUE(reference->version.contains(QStringLiteral("FSRS-6")))
        << reference->version.toStdString();
    // A fatal check, as is the one on each sequence's length, because the loops index both sides
    // in parallel.
    ASSERT_EQ(reference->cards.size(), sequences.size());

    double largestStability = 0;
    double largestDifficulty = 0;
    int reviews = 0;
    int mismatches = 0;
    int heldToMaximum = 0;
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        const Scheduler scheduler(sets[sequences[i].parameterSet]);
        const auto& theirs = reference->cards[i];
        ASSERT_EQ(theirs.size(), sequences[i].reviews.size());
        // Both sides begin from a new card at the same start. From here on `ours` is fed only by
        // our own results, so a difference would carry over into later reviews.
        Card ours = newCard(sequences[i].start);
        for (std::size_t j = 0; j < theirs.size(); ++j) {
            const auto& review = sequences[i].reviews[j];
            ours = scheduler.next(ours, review.rating, review.at);
            ++reviews;
            const double stability = std::abs(ours.stability - theirs[j].stability);
            const double difficulty = std::abs(ours.difficulty - theirs[j].difficulty);
            // ts-fsrs lets "easy" (or "good", "hard") pass the maximum interval by a day or two
            // to keep it after a worse answer already at the maximum; ours holds the maximum.
            Card expected = theirs[j];
            const TimeMs longest = scheduler.parameters().maximumIntervalDays * msPerDay;
            // With a maximum of 30 days, a reference card due after 31 days is expected after 30.
            // Only the due time is adjusted; the other fields are compared as the reference gave
            // them.
            if (expected.dueAt - review.at > longest) {
                expected.dueAt = review.at + longest;
                ++heldToMaximum;
            }
            largestStability = std::max(largestStability, stability);
            largestDifficulty = std::max(largestDifficulty, difficulty);
            const bool same = ours.state == theirs[j].state && ours.step == theirs[j].step &&
                              ours.reps == theirs[j].reps && ours.lapses == theirs[j].lapses &&
                              ours.dueAt == expected.dueAt &&
                              ours.lastReviewAt == theirs[j].lastReviewAt &&
                              stability <= tolerance && difficulty <= tolerance;
            // The count goes up for every mismatch, but only the first ten are printed. The text
            // shows the reference's own due time, which may lie past the maximum used in the
            // comparison.
            if (!same && ++mismatches <= 10) {
                ADD_FAILURE() << "sequence " << i << " (parameters " << sequences[i].parameterSet
                              << ") review " << j << " rated " << static_cast<int>(review.rating)
                              << " at " << review.at << "\n  ours:    " << describe(ours)
                              << "\n  ts-fsrs: " << describe(theirs[j]);
            }
            // After a mismatch the two cards have parted, so the rest of the sequence would only
            // repeat it. `mismatches` therefore counts sequences, not reviews.
            if (!same)
                break;
        }
    }
    EXPECT_EQ(mismatches, 0);
    std::printf("Compared %d sequences (%d reviews) with %s: largest stability difference %g, "
                "largest difficulty difference %g, every due time, state, step, reps and lapses "
                "%s; %d due times held to the maximum interval where ts-fsrs passes it.\n",
                sequenceCount, reviews, qPrintable(reference->version), largestStability,
                largestDifficulty, mismatches == 0 ? "equal" : "NOT equal", heldToMaximum);
}

} // namespace
} // namespace tarvelo::scheduling::testing
