#pragma once

#include <QString>
#include <optional>

namespace tarvelo::api {

// Enumerations read from the backend: each wire string maps to its case through one table;
// anything else (null and missing included) gives the enumeration's default, named first.
// toString gives "<Enumeration>.<case>"; toWire the case's wire string, for the backend.

enum class ExplanationState { pending, ready, languageUnsupported, failed };
ExplanationState explanationStateFromWire(const std::optional<QString>& wire);
QString toString(ExplanationState state);
QString toWire(ExplanationState state);

enum class CardState { review, isNew, learning, relearning };
CardState cardStateFromWire(const std::optional<QString>& wire);
QString toString(CardState state);
QString toWire(CardState state);

enum class ExplainStatus { anonMiss, hit, generated, languageUnsupported, notAWord };
ExplainStatus explainStatusFromWire(const std::optional<QString>& wire);
QString toString(ExplainStatus status);
QString toWire(ExplainStatus status);

enum class ReviewStatus { error, applied, notFound, unitDeleted, idConflict, invalid };
ReviewStatus reviewStatusFromWire(const std::optional<QString>& wire);
QString toString(ReviewStatus status);
QString toWire(ReviewStatus status);
// The statuses after which the backend will not take the event again.
bool isFinal(ReviewStatus status);

// Written, not read: the sign-in providers with the "provider" string the backend expects.
enum class AuthProvider { apple, google };
QString providerWire(AuthProvider provider);
// The provider a "provider" string names; none for any other string.
std::optional<AuthProvider> providerFromWire(const QString& wire);

// Written, not read: the review ratings with the integer the backend expects.
enum class Rating { again = 1, hard = 2, good = 3, easy = 4 };
inline int ratingValue(Rating rating) {
    return static_cast<int>(rating);
}
// The rating an integer names; none outside 1–4.
std::optional<Rating> ratingFromValue(qint64 value);

} // namespace tarvelo::api
