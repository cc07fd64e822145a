/*
 * Converts points and rectangles between loosely typed maps and plain values. Both fromMap
 * functions read through MapReader, which throws at the first coordinate that is missing, null or
 * not a number, so no half-filled geometry is returned.
 */
#include "tarvelo_capture_core/src/geometry.h"

#include "tarvelo_capture_core/src/map_reader.h"

namespace tarvelo::capture_core {

NormPoint NormPoint::fromMap(const QVariantMap& map, const MapPath& path) {
    const MapReader in(map, path);
    // Braced initialisers are evaluated left to right, so a map lacking both keys is reported as
    // missing "x".
    return {in.requiredDouble("x"), in.requiredDouble("y")};
}

QCborMap NormPoint::toMap() const {
    QCborMap out;
    out.insert(QStringLiteral("x"), x);
    out.insert(QStringLiteral("y"), y);
    return out;
}

QString NormPoint::debugText() const {
    // arg prints a double with at most six significant digits: 0.123456789 reads 0.123457, so two
    // unequal points can give the same text.
    return QStringLiteral("NormPoint(x: %1, y: %2)").arg(x).arg(y);
}

NormRect NormRect::fromMap(const QVariantMap& map, const MapPath& path) {
    const MapReader in(map, path);
    NormRect rect;
    rect.x = in.requiredDouble("x");
    rect.y = in.requiredDouble("y");
    rect.width = in.requiredDouble("width");
    rect.height = in.requiredDouble("height");
    return rect;
}

QCborMap NormRect::toMap() const {
    QCborMap out;
    out.insert(QStringLiteral("x"), x);
    out.insert(QStringLiteral("y"), y);
    out.insert(QStringLiteral("width"), width);
    out.insert(QStringLiteral("height"), height);
    return out;
}

QString NormRect::debugText() const {
    return QStringLiteral("NormRect(x: %1, y: %2, w: %3, h: %4)")
        .arg(x)
        .arg(y)
        .arg(width)
        .arg(height);
}

} // namespace tarvelo::capture_core
