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

CaptureNative::CaptureNative()
    : _platform(CaptureNativePlatform::instance()) {}

std::unique_ptr<CaptureStream> CaptureNative::captures() {
    return std::make_unique<CaptureStream>(_platform.snapshots(), _cascade, _debugTap);
}

QCoro::Task<void> CaptureNative::showOverlay(const capture_core::CaptureResult& result,
                                             const OverlayPresentation& presentation) {
    return _platform.showOverlay(showOverlayMap(result, presentation));
}

QCoro::Task<void> CaptureNative::updateOverlayExplanation(const QString& phase,
                                                          std::optional<QString> pos,
                                                          std::optional<QString> meaning,
                                                          std::optional<QString> summary,
                                                          std::optional<QVariantMap> origin,
                                                          std::optional<QVariantList> readings) {
    QVariantMap map{{QStringLiteral("phase"), phase}};
    if (pos)
        map.insert(QStringLiteral("pos"), *pos);
    if (meaning)
        map.insert(QStringLiteral("meaning"), *meaning);
    if (summary)
        map.insert(QStringLiteral("summary"), *summary);
    if (origin)
        map.insert(QStringLiteral("origin"), *origin);
    if (readings)
        map.insert(QStringLiteral("readings"), *readings);
    return _platform.updateExplanation(map);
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
