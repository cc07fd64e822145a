#pragma once

#include "tarvelo_capture_core/src/geometry.h"
#include "tarvelo_capture_core/src/map_reader.h"

#include <QCborMap>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// The UI module's model of one snapshot map from the host: plain values, copied freely and
// owned by whoever holds them; nothing is shared between snapshots.
//
// Every fromMap reads a map of string keys to channel values (text, numbers, bools, lists,
// maps, null). An absent or null optional key takes its default; a required key that is
// missing or null, or any present value of the wrong kind, throws SnapshotTypeError: a
// malformed snapshot gives that one failure and no partial value; the caller delivers it as
// that capture's error and reads the next snapshot as usual. Unknown keys are ignored.
// Nothing else is checked: boxes outside 0 to 1, reversed ranges and confidences above 1
// are kept, and consumers guard their own indices.
//
// toMap writes the keys back in the host's order (QCborMap keeps insertion order; use
// toVariantMap() for a channel value), for the capture debug dump.
namespace tarvelo::capture_core {

// UTF-16 offsets into a line's text, end exclusive.
struct TextRange {
    int start = 0;
    int end = 0;

    friend bool operator==(const TextRange&, const TextRange&) = default;
};

struct FontSize {
    double px = 0;
    double pt = 0;

    friend bool operator==(const FontSize&, const FontSize&) = default;
};

// One word of a line as the host's word segmentation found it.
struct OcrWordRun {
    int lineIndex = -1;
    TextRange range;
    QString text;
    NormRect box;

    static OcrWordRun fromMap(const QVariantMap& map,
                              const MapPath& path = MapPath::root("wordRun"));
    QCborMap toMap() const;
};

// One run of glyphs of one font size; the segments of a visual span.
struct OcrVisualRun {
    int lineIndex = -1;
    int runIndex = -1;
    TextRange range;
    QString text;
    NormRect box;
    FontSize fontSize;

    static OcrVisualRun fromMap(const QVariantMap& map,
                                const MapPath& path = MapPath::root("visualRun"));
    QCborMap toMap() const;
};

// The run under the pointer.
struct CursorVisualSpanAnchor {
    int lineIndex = -1;
    int runIndex = -1;
    int utf16Offset = -1; // the pointer's offset in the line's text
    QString position = QStringLiteral("unknown");
    double fontSizePx = 0;
    double fontSizePt = 0;
    double lineHeightPx = 0;
    double lineHeightPt = 0;

    static CursorVisualSpanAnchor fromMap(const QVariantMap& map,
                                          const MapPath& path = MapPath::root("anchor"));
    QCborMap toMap() const;
};

// The text span around the pointer as the host measured it.
struct CursorVisualSpan {
    int schemaVersion = 1;
    QString text;
    QList<int> lineIndices;
    CursorVisualSpanAnchor anchor;
    QList<OcrVisualRun> segments; // in reading order
    std::optional<QString> detectedLanguage;
    double detectedLanguageConfidence = 0;

    // True when the text, trimmed of white space, is not empty and there is a segment.
    bool isUsable() const;

    static CursorVisualSpan fromMap(const QVariantMap& map,
                                    const MapPath& path = MapPath::root("cursorVisualSpan"));
    // "detectedLanguage" only when set; every other key always.
    QCborMap toMap() const;
};

// Text the plug-in offers from the clipboard; `fresh` when it changed recently.
struct ClipboardCandidate {
    QString text;
    bool fresh = false;

    static ClipboardCandidate fromMap(const QVariantMap& map,
                                      const MapPath& path = MapPath::root("clipboard"));
    QCborMap toMap() const;
    // "ClipboardCandidate(fresh: true, len: 5)": the length, never the text.
    QString debugText() const;
};

// One recognised line.
struct OcrLine {
    QString text;
    NormRect box;
    double confidence = 1.0;
    // One box per UTF-16 code unit of `text`; an absent list and an empty one differ.
    std::optional<QList<NormRect>> charBoxes;
    std::optional<int> paragraphId;
    QList<OcrVisualRun> fontRuns;
    QList<OcrWordRun> wordRuns;

    static OcrLine fromMap(const QVariantMap& map, const MapPath& path = MapPath::root("line"));
    // "charBoxes" when present (even empty), "paragraphId" when set, "fontRuns" and
    // "wordRuns" when not empty.
    QCborMap toMap() const;
    // "OcrLine(NormRect(...), \"text\", c=0.9)"
    QString debugText() const;
};

struct OcrSnapshot {
    QList<OcrLine> lines; // in the host's order
    NormPoint cursor;
    std::optional<NormRect> selectionRect;
    QString screenName;
    QStringList recognitionLanguages;
    std::optional<CursorVisualSpan> cursorVisualSpan;
    std::optional<ClipboardCandidate> clipboard;
    bool screenRecordingEnabled = true;

    // Reads one snapshot map; "cursor" is required. Throws SnapshotTypeError.
    static OcrSnapshot fromMap(const QVariantMap& map);
    // All eight keys, null for an absent selection, span or clipboard candidate.
    QCborMap toMap() const;
};

} // namespace tarvelo::capture_core
