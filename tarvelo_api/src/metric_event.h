#pragma once

#include "tarvelo_api/src/json_read.h"

#include <QString>
#include <optional>
#include <vector>

namespace tarvelo::api {

// One usage measurement, buffered locally as its JSON and uploaded in a MetricBatch.
struct MetricEvent {
    QString eventType;
    // The local row the event is about, where there is one.
    std::optional<QString> clientRowId;
    // When the event was recorded, milliseconds since 1970.
    qint64 clientTs = 0;
    Json metadata = Json::object();

    // "eventType", "clientRowId" (only when set), "clientTs", "metadata".
    Json toJson() const;
    static MetricEvent fromJson(const Json& object);
};

// One upload of metric events.
struct MetricBatch {
    QString installId;
    QString platform = QStringLiteral("linux");
    // Left out of the JSON when the version is unavailable.
    std::optional<QString> appVersion;
    std::vector<MetricEvent> events;

    // "installId", "platform", "appVersion", "contractVersion" (always 1), "events".
    Json toJson() const;
    static MetricBatch fromJson(const Json& object);
};

// The answer of `postMetrics`; nothing uses it.
struct MetricIngestResult {
    std::optional<qint64> accepted;
    std::optional<qint64> dropped;

    static MetricIngestResult fromJson(const Json& object);
    Json toJson() const;
};

} // namespace tarvelo::api
