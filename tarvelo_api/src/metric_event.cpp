/*
 * Converts metric events and their upload batch to and from JSON, and reads the backend's counts.
 * A batch writes its events through MetricEvent::toJson and reads them back through listOf, so one
 * malformed event makes the whole batch fail with FormatException.
 */
#include "tarvelo_api/src/metric_event.h"

namespace tarvelo::api {

using namespace json_read;

Json MetricEvent::toJson() const {
    Json json{{"eventType", toUtf8(eventType)}};
    if (clientRowId)
        json["clientRowId"] = toUtf8(*clientRowId);
    json["clientTs"] = clientTs;
    json["metadata"] = metadata;
    return json;
}

MetricEvent MetricEvent::fromJson(const Json& object) {
    MetricEvent event;
    event.eventType = requiredString(object, "eventType");
    event.clientRowId = optionalString(object, "clientRowId");
    event.clientTs = requiredInteger(object, "clientTs");
    // Missing or null metadata leaves the empty object the field starts with, so toJson writes {}
    // and not null.
    if (const Json* metadata = optionalObject(object, "metadata"))
        event.metadata = *metadata;
    return event;
}

Json MetricBatch::toJson() const {
    Json json{{"installId", toUtf8(installId)}, {"platform", toUtf8(platform)}};
    if (appVersion)
        json["appVersion"] = toUtf8(*appVersion);
    json["contractVersion"] = 1;
    Json list = Json::array();
    for (const MetricEvent& event : events)
        list.push_back(event.toJson());
    json["events"] = std::move(list);
    return json;
}

// "contractVersion" is not read back: toJson writes the constant whatever the source said. A
// missing "platform" throws; the field's default does not stand in for it.
MetricBatch MetricBatch::fromJson(const Json& object) {
    MetricBatch batch;
    batch.installId = requiredString(object, "installId");
    batch.platform = requiredString(object, "platform");
    batch.appVersion = optionalString(object, "appVersion");
    batch.events = listOf<MetricEvent>(object, "events");
    return batch;
}

MetricIngestResult MetricIngestResult::fromJson(const Json& object) {
    return {optionalInteger(object, "accepted"), optionalInteger(object, "dropped")};
}

Json MetricIngestResult::toJson() const {
    return Json{{"accepted", orNull(accepted)}, {"dropped", orNull(dropped)}};
}

} // namespace tarvelo::api
