/*
 * Builds the client with either the trimmed configured address, read once at this point, or a
 * callback that asks the host for the address and reports its failures as BackendUnavailable.
 */
#include "tarvelo/src/backend/backend.h"

#include "capture_native/protocol/error_codes.h"
#include "capture_native/ui/capture_native.h"
#include "capture_native/ui/platform_call_error.h"
#include "platform/settings/app_settings.h"
#include "tarvelo/src/backend/http_transport.h"
#include "tarvelo_api/src/errors.h"

namespace tarvelo::backend {

using platform::AppSettings;
using platform::Setting;

std::unique_ptr<api::TarveloApi> buildTarveloApi(capture_native::CaptureNative& native) {
    auto transport = std::make_shared<HttpClientTransport>();
    const QString configured = AppSettings::value(Setting::ApiBaseUrl).trimmed();
    if (!configured.isEmpty())
        return std::make_unique<api::TarveloApi>(std::move(transport),
                                                 api::TarveloApi::fixedBaseUrl(configured));
    return std::make_unique<api::TarveloApi>(std::move(transport),
                                             [&native] { return hostBackendBaseUrl(native); });
}

QCoro::Task<QString> hostBackendBaseUrl(capture_native::CaptureNative& native) {
    try {
        // Awaited inside the try, so a failure of the host's answer is thrown here and reaches the
        // handlers below.
        co_return co_await native.backendBaseUrl();
    } catch (const capture_native::PlatformCallError& error) {
        // This code alone lets the host's own message through. Another code, such as
        // not_implemented, leaves the handler and ends in the general message below.
        if (error.code() == capture_native::protocol::error_code::kBackendUnavailable)
            throw api::BackendUnavailable(error.message());
    } catch (const std::exception&) {
        // Told below.
    }
    throw api::BackendUnavailable(
        QStringLiteral("Tarvelo’s backend isn’t running on this computer."));
}

} // namespace tarvelo::backend
