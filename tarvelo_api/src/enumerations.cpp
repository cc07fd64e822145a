/*
 * Translates between the backend's strings or integers and the enumerations. Four of them have a
 * table each, and the templates search it in either direction, so reading, writing and printing
 * share one row per case. Providers and ratings are handled without a table. Reading a
 * table-backed string never fails, since an unknown one becomes the default given by the caller.
 */
#include "tarvelo_api/src/enumerations.h"

#include <span>

namespace tarvelo::api {
namespace {

// `wire` is the backend's spelling and `name` the C++ one; they can differ, as in "not_found" and
// "notFound".
template <typename E> struct Entry {
    const char* wire;
    E value;
    const char* name;
};

template <typename E>
E fromWire(std::span<const Entry<E>> table, const std::optional<QString>& wire, E fallback) {
    if (wire) {
        for (const Entry<E>& entry : table) {
            // The match is exact and case-sensitive: "Ready" is not "ready" and ends in the
            // fallback.
            if (*wire == QLatin1String(entry.wire))
                return entry.value;
        }
    }
    return fallback;
}

template <typename E>
QString nameOf(std::span<const Entry<E>> table, const char* enumeration, E value) {
    for (const Entry<E>& entry : table) {
        if (entry.value == value)
            return QLatin1String(enumeration) + QLatin1Char('.') + QLatin1String(entry.name);
    }
    // A value without a row prints as the bare enumeration, such as "CardState".
    return QLatin1String(enumeration);
}

// A new case needs a row here as well: without one its wire string reads as pending and toWire
// gives an empty string.
constexpr Entry<ExplanationState> kExplanationStates[] = {
    {"pending", ExplanationState::pending, "pending"},
    {"ready", ExplanationState::ready, "ready"},
    {"language_unsupported", ExplanationState::languageUnsupported, "languageUnsupported"},
    {"failed", ExplanationState::failed, "failed"},
};

// "new" is a C++ keyword, so the case is called isNew while the wire string stays "new".
constexpr Entry<CardState> kCardStates[] = {
    {"new", CardState::isNew, "isNew"},
    {"learning", CardState::learning, "learning"},
    {"review", CardState::review, "review"},
    {"relearning", CardState::relearning, "relearning"},
};

constexpr Entry<ExplainStatus> kExplainStatuses[] = {
    {"hit", ExplainStatus::hit, "hit"},
    {"generated", ExplainStatus::generated, "generated"},
    {"language_unsupported", ExplainStatus::languageUnsupported, "languageUnsupported"},
    {"anon_miss", ExplainStatus::anonMiss, "anonMiss"},
    {"not_a_word", ExplainStatus::notAWord, "notAWord"},
};

constexpr Entry<ReviewStatus> kReviewStatuses[] = {
    {"applied", ReviewStatus::applied, "applied"},
    {"not_found", ReviewStatus::notFound, "notFound"},
    {"unit_deleted", ReviewStatus::unitDeleted, "unitDeleted"},
    {"id_conflict", ReviewStatus::idConflict, "idConflict"},
    {"error", ReviewStatus::error, "error"},
    {"invalid", ReviewStatus::invalid, "invalid"},
};

template <typename E> QString wireOf(std::span<const Entry<E>> table, E value) {
    for (const Entry<E>& entry : table) {
        if (entry.value == value)
            return QLatin1String(entry.wire);
    }
    return {};
}

} // namespace

ExplanationState explanationStateFromWire(const std::optional<QString>& wire) {
    // The type argument must be spelled out, because an array converts to a span only when the
    // template does not have to deduce E from it.
    return fromWire<ExplanationState>(kExplanationStates, wire, ExplanationState::pending);
}
QString toString(ExplanationState state) {
    return nameOf<ExplanationState>(kExplanationStates, "ExplanationState", state);
}
QString toWire(ExplanationState state) {
    return wireOf<ExplanationState>(kExplanationStates, state);
}

CardState cardStateFromWire(const std::optional<QString>& wire) {
    return fromWire<CardState>(kCardStates, wire, CardState::review);
}
QString toString(CardState state) {
    return nameOf<CardState>(kCardStates, "CardState", state);
}
QString toWire(CardState state) {
    return wireOf<CardState>(kCardStates, state);
}

ExplainStatus explainStatusFromWire(const std::optional<QString>& wire) {
    return fromWire<ExplainStatus>(kExplainStatuses, wire, ExplainStatus::anonMiss);
}
QString toString(ExplainStatus status) {
    return nameOf<ExplainStatus>(kExplainStatuses, "ExplainStatus", status);
}
QString toWire(ExplainStatus status) {
    return wireOf<ExplainStatus>(kExplainStatuses, status);
}

ReviewStatus reviewStatusFromWire(const std::optional<QString>& wire) {
    return fromWire<ReviewStatus>(kReviewStatuses, wire, ReviewStatus::error);
}
QString toString(ReviewStatus status) {
    return nameOf<ReviewStatus>(kReviewStatuses, "ReviewStatus", status);
}
QString toWire(ReviewStatus status) {
    return wireOf<ReviewStatus>(kReviewStatuses, status);
}
// `error` is also what an unknown status reads as, so an event answered with an unfamiliar string
// counts as not final.
bool isFinal(ReviewStatus status) {
    return status != ReviewStatus::error;
}

QString providerWire(AuthProvider provider) {
    // Everything but apple gives "google", so a further provider needs a change here and in the
    // list below.
    return provider == AuthProvider::apple ? QStringLiteral("apple") : QStringLiteral("google");
}

std::optional<AuthProvider> providerFromWire(const QString& wire) {
    for (const AuthProvider provider : {AuthProvider::apple, AuthProvider::google}) {
        // Compares against providerWire, so each string is written in one place only.
        if (wire == providerWire(provider))
            return provider;
    }
    return std::nullopt;
}

std::optional<Rating> ratingFromValue(qint64 value) {
    // Compared before narrowing: 4294967297 is refused here, whereas cast to a 32-bit int first it
    // would become 1. The cast below relies on the ratings being consecutive.
    if (value < ratingValue(Rating::again) || value > ratingValue(Rating::easy))
        return std::nullopt;
    return static_cast<Rating>(value);
}

} // namespace tarvelo::api
