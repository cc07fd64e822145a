#pragma once

#include <QUrl>

namespace tarvelo::platform {

// Whether the app may send secrets or trust answers at `url`: https with a host, or plain
// http to this computer (127.0.0.0/8, ::1, localhost), which tests and local servers use.
// Every other scheme is refused. Pure; any thread.
bool isSecureOrLoopbackUrl(const QUrl& url);

// Whether `url` is https with a host: the only kind of page the app opens in the browser
// on a server's word.
bool isHttpsUrl(const QUrl& url);

} // namespace tarvelo::platform
