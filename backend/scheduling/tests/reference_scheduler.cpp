/*
 * Runs ts-fsrs in a node process and brings its cards back as our Card type. Parameters and
 * sequences are written as JSON to a temporary file whose path is the script's argument, and the
 * answer is read from standard output. findReference() comes first: its paths are of use only when
 * `missing` is empty.
 */
#include "backend/scheduling/tests/reference_scheduler.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tarvelo::scheduling::testing {

namespace {

using nlohmann::json;

// Starting from json::array() keeps an empty step list as [] in the output; a default json value
// would be written as null.
json minutesOf(const std::vector<std::chrono::minutes>& steps) {
    json list = json::array();
    for (auto step : steps)
        list.push_back(step.count());
    return list;
}

// The weights go out as the test set them, before our clipping. `enableFuzz` is not passed on, so
// a parameter set that turned it on would change our side only.
json toJson(const Parameters& parameters) {
    return {{"weights", parameters.weights},
            {"requestRetention", parameters.requestRetention},
            {"maximumIntervalDays", parameters.maximumIntervalDays},
            {"learningSteps", minutesOf(parameters.learningSteps)},
            {"relearningSteps", minutesOf(parameters.relearningSteps)},
            {"enableShortTerm", parameters.enableShortTerm}};
}

json toJson(const ReviewSequence& sequence) {
    json reviews = json::array();
    for (const auto& review : sequence.reviews)
        reviews.push_back({{"rating", static_cast<int>(review.rating)}, {"at", review.at}});
    return {
        {"parameterSet", sequence.parameterSet}, {"start", sequence.start}, {"reviews", reviews}};
}

// at() and get() throw a json::exception on a missing key or a wrong type, which runReference()
// turns into a test failure. `lastReviewAt` is required because each card comes after a review.
Card cardFromJson(const json& object) {
    Card card;
    card.stability = object.at("stability").get<double>();
    card.difficulty = object.at("difficulty").get<double>();
    card.state = static_cast<CardState>(object.at("state").get<int>());
    card.reps = object.at("reps").get<int>();
    card.lapses = object.at("lapses").get<int>();
    card.step = object.at("step").get<int>();
    card.dueAt = object.at("dueAt").get<TimeMs>();
    card.lastReviewAt = object.at("lastReviewAt").get<TimeMs>();
    return card;
}

} // namespace

ReferenceInstall findReference() {
    const QString folder = QStringLiteral(TARVELO_TS_FSRS_DIR);
    ReferenceInstall install{.node = QStandardPaths::findExecutable(QStringLiteral("node")),
                             .script = folder + QStringLiteral("/schedule.mjs"),
                             .missing = std::nullopt};
    // Only the first reason found is reported: without node, the package is not looked for.
    if (install.node.isEmpty())
        install.missing = QStringLiteral("node is not installed");
    else if (!QFileInfo::exists(folder + QStringLiteral("/node_modules/ts-fsrs/package.json")))
        install.missing = QStringLiteral("ts-fsrs is not installed in %1 (scripts/install-deps "
                                         "--tests installs it)")
                              .arg(folder);
    return install;
}

std::optional<ReferenceRun> runReference(const ReferenceInstall& install,
                                         const std::vector<Parameters>& parameterSets,
                                         const std::vector<ReviewSequence>& sequences) {
    json input = {{"parameterSets", json::array()}, {"sequences", json::array()}};
    for (const auto& parameters : parameterSets)
        input["parameterSets"].push_back(toJson(parameters));
    for (const auto& sequence : sequences)
        input["sequences"].push_back(toJson(sequence));

    // The folder is deleted with this object, so it is declared before the process and outlives
    // it.
    QTemporaryDir folder;
    const QString inputPath = folder.filePath(QStringLiteral("sequences.json"));
    QFile file(inputPath);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QByteArray::fromStdString(input.dump())) < 0) {
        ADD_FAILURE() << "cannot write " << inputPath.toStdString();
        return std::nullopt;
    }
    // Closing flushes the buffered JSON to disk; node could otherwise read a cut-off file.
    file.close();

    QProcess node;
    node.start(install.node, {install.script, inputPath});
    // waitForFinished() also returns false when node could not start or is still running after 60
    // seconds. In the second case kill() below ends it.
    if (!node.waitForFinished(60'000) || node.exitStatus() != QProcess::NormalExit ||
        node.exitCode() != 0) {
        ADD_FAILURE() << "ts-fsrs did not run: " << node.readAllStandardError().toStdString();
        node.kill();
        return std::nullopt;
    }
    try {
        const json output = json::parse(node.readAllStandardOutput().toStdString());
        ReferenceRun run{.version = QString::fromStdString(output.at("version").get<std::string>()),
                         .cards = {}};
        for (const auto& sequence : output.at("cards")) {
            // The reference is used only until the next emplace_back, which may move the vectors.
            // Counts are not checked here; the test compares them with its sequences.
            auto& cards = run.cards.emplace_back();
            for (const auto& card : sequence)
                cards.push_back(cardFromJson(card));
        }
        return run;
    } catch (const json::exception& error) {
        ADD_FAILURE() << "ts-fsrs answered in another shape: " << error.what();
        return std::nullopt;
    }
}

} // namespace tarvelo::scheduling::testing
