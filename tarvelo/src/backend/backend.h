#pragma once

#include "tarvelo_api/src/client.h"

#include <memory>

namespace tarvelo::capture_native {
class CaptureNative;
}

namespace tarvelo::backend {

// The app's one backend client over the network transport: at the api_base_url setting when
// one is set (a deployment), else at the backend the host runs on this computer, asked of
// `native` for every call. `native` must outlive the client. Main thread only.
std::unique_ptr<api::TarveloApi> buildTarveloApi(capture_native::CaptureNative& native);

// Where the host's backend is, from `native`; its failures as api::BackendUnavailable with
// the message to show.
QCoro::Task<QString> hostBackendBaseUrl(capture_native::CaptureNative& native);

} // namespace tarvelo::backend
