#pragma once

#include "tarvelo_capture_core/src/map_reader.h"

#include <QCborMap>
#include <QString>
#include <QVariantMap>

namespace tarvelo::capture_core {

// Geometry of a snapshot: fractions 0 to 1 of the captured window image, origin at the
// bottom-left, y growing upward. Values outside 0 to 1 are kept as sent.

struct NormPoint {
    double x = 0;
    double y = 0;

    // Reads {"x", "y"}; both required. Throws SnapshotTypeError.
    static NormPoint fromMap(const QVariantMap& map, const MapPath& path = MapPath::root("point"));
    QCborMap toMap() const;
    // "NormPoint(x: 0.5, y: 0.25)"
    QString debugText() const;

    friend bool operator==(const NormPoint&, const NormPoint&) = default;
};

// x and y are the left and bottom edges.
struct NormRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double right() const { return x + width; }
    double top() const { return y + height; }
    double centerX() const { return x + width / 2; }
    double centerY() const { return y + height / 2; }

    // Reads {"x", "y", "width", "height"}; all required. Throws SnapshotTypeError.
    static NormRect fromMap(const QVariantMap& map, const MapPath& path = MapPath::root("rect"));
    QCborMap toMap() const;
    // "NormRect(x: 0.1, y: 0.2, w: 0.3, h: 0.04)"
    QString debugText() const;

    friend bool operator==(const NormRect&, const NormRect&) = default;
};

} // namespace tarvelo::capture_core
