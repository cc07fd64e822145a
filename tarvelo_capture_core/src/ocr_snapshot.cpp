/*
 * Turns a host snapshot map into plain values and back. OcrSnapshot::fromMap opens a MapReader on
 * the map and hands each nested map to the matching type's fromMap together with its path, so an
 * error deep inside names the whole way down. Lists of maps pass through readMaps, and mapsToArray
 * does the reverse for output. Readers only refer to their maps, so each nested map is kept in a
 * local or a temporary until it has been read. Nothing here catches SnapshotTypeError, so the
 * first bad value ends the whole read.
 */
#include "tarvelo_capture_core/src/ocr_snapshot.h"

#include "tarvelo_capture_core/src/unicode_text.h"

#include <QCborArray>

namespace tarvelo::capture_core {

namespace {

// An absent range and an empty map both give 0 to 0, and each end falls back to 0 on its own:
// {"end": 4} reads as 0 to 4.
TextRange readRange(const MapReader& in) {
    const std::optional<QVariantMap> map = in.optionalMap("range");
    if (!map)
        return {};
    // This reader refers to the map held in the optional above, which therefore has to be a local
    // that outlives it.
    const MapReader range(*map, in.pathOf("range"));
    return {range.intOr("start", 0), range.intOr("end", 0)};
}

QCborMap rangeToMap(const TextRange& range) {
    QCborMap out;
    out.insert(QStringLiteral("start"), range.start);
    out.insert(QStringLiteral("end"), range.end);
    return out;
}

// Reads a list of maps into values of T through T::fromMap. An absent or null list gives an empty
// one, so a caller that must tell the two apart has to check the key itself, as OcrLine does for
// "charBoxes".
template <typename T> QList<T> readMaps(const MapReader& in, const char* key) {
    const std::optional<QVariantList> list = in.optionalList(key);
    if (!list)
        return {};
    return readList<T>(*list, in.pathOf(key), [](const QVariant& element, const MapPath& path) {
        // A null element is not skipped: toMap rejects it, and the error carries its index, for
        // instance "snapshot.lines[2]".
        return T::fromMap(MapReader::toMap(element, path), path);
    });
}

template <typename T> QCborArray mapsToArray(const QList<T>& items) {
    QCborArray out;
    for (const T& item : items)
        out.append(item.toMap());
    return out;
}

} // namespace

OcrWordRun OcrWordRun::fromMap(const QVariantMap& map, const MapPath& path) {
    const MapReader in(map, path);
    OcrWordRun run;
    // -1 marks an index that was not sent, since 0 would mean the first line.
    run.lineIndex = in.intOr("lineIndex", -1);
    run.range = readRange(in);
    run.text = in.stringOr("text", QString());
    // The box has no default: a run without one throws, and the failure reaches up through the
    // line to the whole snapshot.
    run.box = NormRect::fromMap(in.requiredMap("box"), in.pathOf("box"));
    return run;
}

QCborMap OcrWordRun::toMap() const {
    QCborMap out;
    out.insert(QStringLiteral("lineIndex"), lineIndex);
    out.insert(QStringLiteral("range"), rangeToMap(range));
    out.insert(QStringLiteral("text"), text);
    out.insert(QStringLiteral("box"), box.toMap());
    return out;
}

OcrVisualRun OcrVisualRun::fromMap(const QVariantMap& map, const MapPath& path) {
    const MapReader in(map, path);
    OcrVisualRun run;
    run.lineIndex = in.intOr("lineIndex", -1);
    run.runIndex = in.intOr("runIndex", -1);
    run.range = readRange(in);
    run.text = in.stringOr("text", QString());
    run.box = NormRect::fromMap(in.requiredMap("box"), in.pathOf("box"));
    // Without "fontSize" both sizes stay 0. Inside it each unit defaults separately, so {"px": 14}
    // gives 14 px and 0 pt; neither is worked out from the other.
    if (const std::optional<QVariantMap> size = in.optionalMap("fontSize")) {
        const MapReader sizeIn(*size, in.pathOf("fontSize"));
        run.fontSize = {sizeIn.doubleOr("px", 0), sizeIn.doubleOr("pt", 0)};
    }
    return run;
}

QCborMap OcrVisualRun::toMap() const {
    QCborMap out;
    out.insert(QStringLiteral("lineIndex"), lineIndex);
    out.insert(QStringLiteral("runIndex"), runIndex);
    out.insert(QStringLiteral("range"), rangeToMap(range));
    out.insert(QStringLiteral("text"), text);
    out.insert(QStringLiteral("box"), box.toMap());
    QCborMap size;
    size.insert(QStringLiteral("px"), fontSize.px);
    size.insert(QStringLiteral("pt"), fontSize.pt);
    out.insert(QStringLiteral("fontSize"), size);
    return out;
}

// Every key is optional, so an empty map is valid input and yields the "unknown" position with
// indices of -1 and sizes of 0. CursorVisualSpan::fromMap relies on this when there is no anchor.
CursorVisualSpanAnchor CursorVisualSpanAnchor::fromMap(const QVariantMap& map,
                                                       const MapPath& path) {
    const MapReader in(map, path);
    CursorVisualSpanAnchor anchor;
    anchor.lineIndex = in.intOr("lineIndex", -1);
    anchor.runIndex = in.intOr("runIndex", -1);
    anchor.utf16Offset = in.intOr("utf16Offset", -1);
    anchor.position = in.stringOr("position", QStringLiteral("unknown"));
    anchor.fontSizePx = in.doubleOr("fontSizePx", 0);
    anchor.fontSizePt = in.doubleOr("fontSizePt", 0);
    anchor.lineHeightPx = in.doubleOr("lineHeightPx", 0);
    anchor.lineHeightPt = in.doubleOr("lineHeightPt", 0);
    return anchor;
}

QCborMap CursorVisualSpanAnchor::toMap() const {
    QCborMap out;
    out.insert(QStringLiteral("lineIndex"), lineIndex);
    out.insert(QStringLiteral("runIndex"), runIndex);
    out.insert(QStringLiteral("utf16Offset"), utf16Offset);
    out.insert(QStringLiteral("position"), position);
    out.insert(QStringLiteral("fontSizePx"), fontSizePx);
    out.insert(QStringLiteral("fontSizePt"), fontSizePt);
    out.insert(QStringLiteral("lineHeightPx"), lineHeightPx);
    out.insert(QStringLiteral("lineHeightPt"), lineHeightPt);
    return out;
}

// fromMap does not apply this test: a span with blank text or no segments is still read and
// stored, so code that needs a usable one has to ask.
bool CursorVisualSpan::isUsable() const {
    return !trimWhiteSpace(text).isEmpty() && !segments.isEmpty();
}

CursorVisualSpan CursorVisualSpan::fromMap(const QVariantMap& map, const MapPath& path) {
    const MapReader in(map, path);
    CursorVisualSpan span;
    span.schemaVersion = in.intOr("schemaVersion", 1);
    span.text = in.stringOr("text", QString());
    // Elements follow the integer rules of MapReader::toInt: 2.0 is taken as 2, while a text or a
    // null throws with a path such as "lineIndices[1]".
    if (const std::optional<QVariantList> indices = in.optionalList("lineIndices"))
        span.lineIndices = readList<int>(*indices, in.pathOf("lineIndices"), &MapReader::toInt);
    // An absent anchor is read as an empty map, which gives all defaults. The temporary map lives
    // until the end of this statement, so the reader inside the call may refer to it.
    span.anchor = CursorVisualSpanAnchor::fromMap(in.optionalMap("anchor").value_or(QVariantMap()),
                                                  in.pathOf("anchor"));
    span.segments = readMaps<OcrVisualRun>(in, "segments");
    span.detectedLanguage = in.optionalString("detectedLanguage");
    span.detectedLanguageConfidence = in.doubleOr("detectedLanguageConfidence", 0);
    return span;
}

QCborMap CursorVisualSpan::toMap() const {
    QCborMap out;
    out.insert(QStringLiteral("schemaVersion"), schemaVersion);
    out.insert(QStringLiteral("text"), text);
    QCborArray indices;
    for (const int index : lineIndices)
        indices.append(index);
    out.insert(QStringLiteral("lineIndices"), indices);
    out.insert(QStringLiteral("anchor"), anchor.toMap());
    out.insert(QStringLiteral("segments"), mapsToArray(segments));
    // The key is left out when unset, and fromMap reads an absent key back as unset. The
    // confidence below is written either way.
    if (detectedLanguage)
        out.insert(QStringLiteral("detectedLanguage"), *detectedLanguage);
    out.insert(QStringLiteral("detectedLanguageConfidence"), detectedLanguageConfidence);
    return out;
}

ClipboardCandidate ClipboardCandidate::fromMap(const QVariantMap& map, const MapPath& path) {
    const MapReader in(map, path);
    // A candidate whose freshness was not sent counts as not fresh.
    return {in.stringOr("text", QString()), in.boolOr("fresh", false)};
}

QCborMap ClipboardCandidate::toMap() const {
    QCborMap out;
    out.insert(QStringLiteral("text"), text);
    out.insert(QStringLiteral("fresh"), fresh);
    return out;
}

// The length counts UTF-16 code units, so one emoji outside the basic plane adds 2.
QString ClipboardCandidate::debugText() const {
    return QStringLiteral("ClipboardCandidate(fresh: %1, len: %2)")
        .arg(fresh ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(text.size());
}

// Text and box are required here, unlike the text of a run, which defaults to empty. A missing
// confidence counts as 1.0, and a missing paragraph id stays unset, so it differs from paragraph
// 0.
OcrLine OcrLine::fromMap(const QVariantMap& map, const MapPath& path) {
    const MapReader in(map, path);
    OcrLine line;
    line.text = in.requiredString("text");
    line.box = NormRect::fromMap(in.requiredMap("box"), in.pathOf("box"));
    line.confidence = in.doubleOr("confidence", 1.0);
    // readMaps gives an empty list for an absent key as well, so presence is checked first: no key
    // leaves charBoxes unset, while [] sets it to an empty list.
    if (in.optionalList("charBoxes"))
        line.charBoxes = readMaps<NormRect>(in, "charBoxes");
    line.paragraphId = in.optionalInt("paragraphId");
    line.fontRuns = readMaps<OcrVisualRun>(in, "fontRuns");
    line.wordRuns = readMaps<OcrWordRun>(in, "wordRuns");
    return line;
}

QCborMap OcrLine::toMap() const {
    QCborMap out;
    out.insert(QStringLiteral("text"), text);
    out.insert(QStringLiteral("box"), box.toMap());
    out.insert(QStringLiteral("confidence"), confidence);
    // Tests presence and not emptiness, so an empty list is written as [] and keeps its difference
    // from an absent one when read again.
    if (charBoxes)
        out.insert(QStringLiteral("charBoxes"), mapsToArray(*charBoxes));
    if (paragraphId)
        out.insert(QStringLiteral("paragraphId"), *paragraphId);
    // An empty run list may be dropped without loss, because fromMap reads an absent list as
    // empty.
    if (!fontRuns.isEmpty())
        out.insert(QStringLiteral("fontRuns"), mapsToArray(fontRuns));
    if (!wordRuns.isEmpty())
        out.insert(QStringLiteral("wordRuns"), mapsToArray(wordRuns));
    return out;
}

QString OcrLine::debugText() const {
    return QStringLiteral("OcrLine(%1, \"%2\", c=%3)").arg(box.debugText(), text).arg(confidence);
}

// Reads the keys in a fixed order, which decides the error reported when several values are bad: a
// malformed line is named before a missing cursor. The snapshot is returned only after every read
// has succeeded.
OcrSnapshot OcrSnapshot::fromMap(const QVariantMap& map) {
    const MapPath root = MapPath::root("snapshot");
    const MapReader in(map, root);
    OcrSnapshot snapshot;
    snapshot.lines = readMaps<OcrLine>(in, "lines");
    snapshot.cursor = NormPoint::fromMap(in.requiredMap("cursor"), in.pathOf("cursor"));
    if (const std::optional<QVariantMap> rect = in.optionalMap("selectionRect"))
        snapshot.selectionRect = NormRect::fromMap(*rect, in.pathOf("selectionRect"));
    snapshot.screenName = in.stringOr("screenName", QString());
    if (const std::optional<QVariantList> languages = in.optionalList("recognitionLanguages")) {
        // Each language must be a text; a number in the list throws and is not converted.
        snapshot.recognitionLanguages =
            readList<QString>(*languages, in.pathOf("recognitionLanguages"), &MapReader::toString);
    }
    if (const std::optional<QVariantMap> span = in.optionalMap("cursorVisualSpan"))
        snapshot.cursorVisualSpan = CursorVisualSpan::fromMap(*span, in.pathOf("cursorVisualSpan"));
    if (const std::optional<QVariantMap> clipboard = in.optionalMap("clipboard"))
        snapshot.clipboard = ClipboardCandidate::fromMap(*clipboard, in.pathOf("clipboard"));
    // A host that does not send this flag is taken to have screen recording enabled; only an
    // explicit false turns it off.
    snapshot.screenRecordingEnabled = in.boolOr("screenRecordingEnabled", true);
    return snapshot;
}

// Mirrors fromMap key for key. The absent parts are written as null, which fromMap reads back as
// unset.
QCborMap OcrSnapshot::toMap() const {
    QCborMap out;
    out.insert(QStringLiteral("lines"), mapsToArray(lines));
    out.insert(QStringLiteral("cursor"), cursor.toMap());
    // Both branches are wrapped in QCborValue because the conditional operator needs one common
    // type for a map and a null.
    out.insert(QStringLiteral("selectionRect"),
               selectionRect ? QCborValue(selectionRect->toMap()) : QCborValue(nullptr));
    out.insert(QStringLiteral("screenName"), screenName);
    QCborArray languages;
    for (const QString& language : recognitionLanguages)
        languages.append(language);
    out.insert(QStringLiteral("recognitionLanguages"), languages);
    out.insert(QStringLiteral("cursorVisualSpan"),
               cursorVisualSpan ? QCborValue(cursorVisualSpan->toMap()) : QCborValue(nullptr));
    out.insert(QStringLiteral("clipboard"),
               clipboard ? QCborValue(clipboard->toMap()) : QCborValue(nullptr));
    out.insert(QStringLiteral("screenRecordingEnabled"), screenRecordingEnabled);
    return out;
}

} // namespace tarvelo::capture_core
