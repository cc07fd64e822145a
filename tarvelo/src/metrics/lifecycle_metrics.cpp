/*
 * Turns a capture lifecycle report into metric data without keeping any state. Phases that stand
 * on their own become a finished event at once, while "completed" yields only metadata, because
 * its event also needs the id of the word. A report that lacks a needed value gives nothing, so no
 * half-filled event is built.
 */
#include "tarvelo/src/metrics/lifecycle_metrics.h"

namespace tarvelo::metrics {

using api::Json;
using api::MetricEvent;
using capture_native::protocol::CaptureLifecycleEvent;

namespace {

MetricEvent event(const char* type, qint64 now, Json metadata) {
    return {QString::fromLatin1(type), std::nullopt, now, std::move(metadata)};
}

} // namespace

std::optional<MetricEvent> lifecycleEvent(const CaptureLifecycleEvent& report, qint64 now) {
    const QString& phase = report.phase;
    // Comes before the timing check because a failure may happen before any panel appeared; a
    // missing kind is sent as "unknown".
    if (phase == QLatin1String("failed")) {
        const QString kind = report.errorKind.value_or(QStringLiteral("unknown"));
        return event("capture_failed", now, Json{{"errorKind", api::toUtf8(kind)}});
    }
    // The phases below all carry this timing, so it is checked once for them.
    if (!report.selToPanelMs)
        return std::nullopt;
    const qint64 selToPanelMs = *report.selToPanelMs;
    if (phase == QLatin1String("presented")) {
        if (!report.source)
            return std::nullopt;
        return event("capture_presented", now,
                     Json{{"selToPanelMs", selToPanelMs}, {"source", api::toUtf8(*report.source)}});
    }
    if (phase == QLatin1String("abandoned"))
        return event("capture_abandoned", now, Json{{"selToPanelMs", selToPanelMs}});
    if (phase == QLatin1String("empty"))
        return event("capture_empty", now, Json{{"selToPanelMs", selToPanelMs}});
    return std::nullopt;
}

// The client row id is required but not put into the metadata: the recorder uses it to join the
// report with its drained word.
std::optional<Json> completedMetadata(const CaptureLifecycleEvent& report) {
    if (report.phase != QLatin1String("completed") || !report.selToPanelMs ||
        !report.panelToSaveMs || !report.totalMs || !report.source || !report.hasContext ||
        !report.langOverride || !report.clientRowId)
        return std::nullopt;
    return Json{{"selToPanelMs", *report.selToPanelMs}, {"panelToSaveMs", *report.panelToSaveMs},
                {"totalMs", *report.totalMs},           {"source", api::toUtf8(*report.source)},
                {"hasContext", *report.hasContext},     {"langOverride", *report.langOverride}};
}

} // namespace tarvelo::metrics
