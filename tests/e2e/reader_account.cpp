/*
 * Builds the account from one reading of the clock, so its word is due whenever the tests run.
 */
#include "tests/e2e/reader_account.h"

#include <QDateTime>
#include <QJsonArray>

namespace tarvelo::e2e {

QJsonObject readerAccount() {
    // The LL suffix makes the product 64-bit, like the clock value it is subtracted from:
    // 86,400,000 ms.
    constexpr qint64 dayMs = 24LL * 60 * 60 * 1000;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Last reviewed three days ago and due one day ago, so the interval was two days, the same as
    // the stability.
    const QJsonObject fsrs{{QStringLiteral("stability"), 2.0},
                           {QStringLiteral("difficulty"), 5.0},
                           {QStringLiteral("due_at"), now - dayMs},
                           {QStringLiteral("last_review_at"), now - 3 * dayMs},
                           {QStringLiteral("reps"), 2},
                           {QStringLiteral("lapses"), 0},
                           {QStringLiteral("state"), QStringLiteral("review")}};
    const QJsonObject word{{QStringLiteral("id"), QStringLiteral("word-lantern")},
                           {QStringLiteral("surface_unit"), readerWord},
                           {QStringLiteral("target_language"), QStringLiteral("en")},
                           {QStringLiteral("fsrs"), fsrs}};
    return {{QStringLiteral("id"), QStringLiteral("user-reader")},
            {QStringLiteral("email"), readerEmail},
            {QStringLiteral("provider"), QStringLiteral("email")},
            {QStringLiteral("words"), QJsonArray{word}}};
}

} // namespace tarvelo::e2e
