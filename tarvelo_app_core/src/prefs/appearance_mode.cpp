/*
 * Pairs each appearance mode with a lowercase word and searches that one table in both directions,
 * so the two lookups cannot disagree; whatever the table lacks ends as System.
 */
#include "tarvelo_app_core/src/prefs/appearance_mode.h"

#include <array>
#include <utility>

namespace tarvelo::app_core {
namespace {

constexpr std::array<std::pair<AppearanceMode, const char*>, 3> kNames{{
    {AppearanceMode::System, "system"},
    {AppearanceMode::Light, "light"},
    {AppearanceMode::Dark, "dark"},
}};

} // namespace

QString appearanceModeName(AppearanceMode mode) {
    for (const auto& [each, name] : kNames) {
        if (each == mode)
            return QLatin1String(name);
    }
    return QStringLiteral("system");
}

AppearanceMode appearanceModeFromName(QStringView name) {
    for (const auto& [mode, each] : kNames) {
        // The match is exact, so case and spaces count: "Dark" fits no row.
        if (name == QLatin1String(each))
            return mode;
    }
    return AppearanceMode::System;
}

} // namespace tarvelo::app_core
