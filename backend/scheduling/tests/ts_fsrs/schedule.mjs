// Runs rating sequences through ts-fsrs and prints every card it plans, for the scheduling
// tests to compare with ours. Reads {parameterSets, sequences} as JSON from the file named by
// the first argument; prints {version, cards: [[card after each review] per sequence]}.
import { readFileSync } from 'node:fs';
import { createEmptyCard, fsrs, FSRSVersion, generatorParameters } from 'ts-fsrs';

const input = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const minutes = (steps) => steps.map((m) => `${m}m`);
const schedulers = input.parameterSets.map((set) =>
  fsrs(
    generatorParameters({
      w: set.weights,
      request_retention: set.requestRetention,
      maximum_interval: set.maximumIntervalDays,
      learning_steps: minutes(set.learningSteps),
      relearning_steps: minutes(set.relearningSteps),
      enable_short_term: set.enableShortTerm,
      enable_fuzz: false,
    }),
  ),
);

const cards = input.sequences.map((sequence) => {
  const scheduler = schedulers[sequence.parameterSet];
  let card = createEmptyCard(new Date(sequence.start));
  return sequence.reviews.map((review) => {
    card = scheduler.next(card, new Date(review.at), review.rating).card;
    return {
      stability: card.stability,
      difficulty: card.difficulty,
      state: card.state,
      reps: card.reps,
      lapses: card.lapses,
      step: card.learning_steps,
      dueAt: card.due.getTime(),
      lastReviewAt: card.last_review.getTime(),
    };
  });
});

process.stdout.write(JSON.stringify({ version: FSRSVersion, cards }));
