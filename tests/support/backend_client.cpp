#include "tests/support/backend_client.h"

#include "tarvelo/src/backend/backend.h"

#include <QByteArray>
#include <QtGlobal>

namespace tarvelo::testing {

std::unique_ptr<api::TarveloApi> backendClientFor(const std::string& baseUrl) {
    constexpr const char* kSetting = "TARVELO_API_BASE_URL";
    const bool hadValue = qEnvironmentVariableIsSet(kSetting);
    const QByteArray previous = qgetenv(kSetting);
    qputenv(kSetting, QByteArray::fromStdString(baseUrl));
    auto client = backend::buildTarveloApi();
    if (hadValue)
        qputenv(kSetting, previous);
    else
        qunsetenv(kSetting);
    return client;
}

} // namespace tarvelo::testing
