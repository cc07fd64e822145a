#pragma once

#include <QString>

namespace tarvelo::platform {

inline constexpr char kBundleIdentifier[] = "org.tarvelo.Tarvelo";
inline constexpr char kProductName[] = "Tarvelo";

// The application-support folders, below the per-user data folder
// (QStandardPaths::GenericDataLocation, ~/.local/share): never the shared temporary folder.
namespace app_paths {

// The per-user data folder itself.
QString applicationSupportFolder();
// The UI module's files: <data>/org.tarvelo.Tarvelo/Tarvelo. Empty when there is no
// per-user data folder, and so for hostFolder().
QString moduleFolder();
// The host's journal and install identifier: <data>/Tarvelo.
QString hostFolder();
// Work files of the app's own that may be thrown away, in the per-user cache folder
// (QStandardPaths::GenericCacheLocation, ~/.cache): <cache>/org.tarvelo.Tarvelo. Empty when
// there is no per-user cache folder.
QString cacheFolder();

} // namespace app_paths
} // namespace tarvelo::platform
