#include "capture_native/ui/capture_native.h"

#include "tarvelo_capture_core/src/unicode_text.h"

#include <exception>

namespace tarvelo::capture_native {

CaptureStream::CaptureStream(SnapshotStream& snapshots, const capture_core::CaptureCascade& cascade,
                             DebugTap debugTap)
    : _cascade(cascade)
    , _debugTap(std::move(debugTap)) {
    connect(&snapshots, &SnapshotStream::snapshot, this, &CaptureStream::resolve);
    connect(&snapshots, &SnapshotStream::failed, this, &CaptureStream::failed);
    _subscription = snapshots.subscribe();
}

void CaptureStream::resolve(const capture_core::OcrSnapshot& snapshot) {
    std::optional<capture_core::CaptureResult> result;
    try {
        result = _cascade.resolve(snapshot);
    } catch (const std::exception& e) {
        Q_EMIT failed(QString::fromStdString(e.what()));
        return;
    }
    if (_debugTap)
        _debugTap(snapshot, *result);
    Q_EMIT capture(*result);
}

QVariantMap showOverlayMap(const capture_core::CaptureResult& result,
                           const OverlayPresentation& presentation) {
    const QString unit = result.word.value_or(QString());
    const std::optional<QString>& sentence = result.sentence;
    QString context = sentence && !sentence->isEmpty() ? *sentence : result.context;
    const QString trimmedUnit = capture_core::trimWhiteSpace(unit);
    if (!trimmedUnit.isEmpty() && capture_core::trimWhiteSpace(context) == trimmedUnit)
        context.clear();

    QVariantMap map{
        {QStringLiteral("unit"), unit},
        {QStringLiteral("context"), context},
        {QStringLiteral("source"), capture_core::captureContextSourceName(result.source)},
        {QStringLiteral("targetLanguage"), presentation.targetLanguage},
        {QStringLiteral("learningLanguage"), presentation.learningLanguage},
        {QStringLiteral("explanationLanguage"), presentation.explanationLanguage},
        {QStringLiteral("alreadySaved"), presentation.alreadySaved},
        {QStringLiteral("brightness"), presentation.brightness},
        {QStringLiteral("detectedSpanLanguageConfidence"),
         double(presentation.detectedSpanLanguageConfidence)},
    };
    if (presentation.suggestedTargetLanguage)
        map.insert(QStringLiteral("suggestedTargetLanguage"),
                   *presentation.suggestedTargetLanguage);
    if (presentation.detectedSpanLanguage)
        map.insert(QStringLiteral("detectedSpanLanguage"), *presentation.detectedSpanLanguage);
    return map;
}

namespace {

QVariantMap originMap(const OverlayOrigin& origin) {
    QVariantList evolution;
    for (const OverlayOriginStep& step : origin.evolution)
        evolution.append(QVariantMap{{QStringLiteral("title"), step.title},
                                     {QStringLiteral("text"), step.text}});
    return {{QStringLiteral("core"), origin.core}, {QStringLiteral("evolution"), evolution}};
}

QVariantMap readingMap(const OverlayReading& reading) {
    QVariantList senses;
    for (const OverlaySense& sense : reading.senses)
        senses.append(
            QVariantMap{{QStringLiteral("pos"), sense.pos ? QVariant(*sense.pos) : QVariant()},
                        {QStringLiteral("gloss"), sense.gloss}});
    return {{QStringLiteral("ipaUs"), reading.ipaUs},
            {QStringLiteral("ipaUk"), reading.ipaUk},
            {QStringLiteral("senses"), senses}};
}

} // namespace

QVariantMap updateExplanationMap(const QString& phase,
                                 const std::optional<OverlayExplanation>& explanation) {
    QVariantMap map{{QStringLiteral("phase"), phase}};
    if (!explanation)
        return map;
    if (explanation->pos)
        map.insert(QStringLiteral("pos"), *explanation->pos);
    if (explanation->meaning)
        map.insert(QStringLiteral("meaning"), *explanation->meaning);
    if (explanation->summary)
        map.insert(QStringLiteral("summary"), *explanation->summary);
    if (explanation->origin)
        map.insert(QStringLiteral("origin"), originMap(*explanation->origin));
    QVariantList readings;
    for (const OverlayReading& reading : explanation->readings)
        readings.append(readingMap(reading));
    map.insert(QStringLiteral("readings"), readings);
    return map;
}

CaptureNative::CaptureNative()
    : _platform(CaptureNativePlatform::instance()) {}

std::unique_ptr<CaptureStream> CaptureNative::captures() {
    return std::make_unique<CaptureStream>(_platform.snapshots(), _cascade, _debugTap);
}

QCoro::Task<void> CaptureNative::showOverlay(const capture_core::CaptureResult& result,
                                             const OverlayPresentation& presentation) {
    return _platform.showOverlay(showOverlayMap(result, presentation));
}

QCoro::Task<void>
CaptureNative::updateOverlayExplanation(const QString& phase,
                                        const std::optional<OverlayExplanation>& explanation) {
    return _platform.updateExplanation(updateExplanationMap(phase, explanation));
}

QCoro::Task<void> CaptureNative::failOverlayExplanation(const QString& problem) {
    return _platform.updateExplanation({{QStringLiteral("phase"), QStringLiteral("failed")},
                                        {QStringLiteral("problem"), problem}});
}

QCoro::Task<void> CaptureNative::updateOverlayContextPreview(const QString& phase,
                                                             std::optional<QString> sentenceMeaning,
                                                             std::optional<QString> wordMeaning) {
    QVariantMap map{{QStringLiteral("phase"), phase}};
    if (sentenceMeaning)
        map.insert(QStringLiteral("sentenceMeaning"), *sentenceMeaning);
    if (wordMeaning)
        map.insert(QStringLiteral("wordMeaning"), *wordMeaning);
    return _platform.updateContextPreview(map);
}

} // namespace tarvelo::capture_native
