#pragma once

#include "tarvelo/src/capture_flow/capture_repository.h"
#include "tarvelo/src/capture_flow/tests/capture_repository_fixture.h"
#include "tests/fake_backend/fake_backend.h"
#include "tests/support/backend_client.h"

#include <QStringList>
#include <memory>

namespace tarvelo::testing {

// The real plug-in client over engine channels to a recording host end, the real backend
// client over HTTP to the fake backend, and a capture repository over a fresh local store
// file.
class OverlayControllersTest : public CaptureRepositoryTest {
protected:
    OverlayControllersTest() {
        api = tarvelo::testing::backendClientFor(backend.baseUrl());
        auto opened = awaitTask(CaptureRepository::open());
        if (opened)
            repository = std::move(*opened);
    }

    // The host's calls of `method`, as "method {...}" lines.
    QStringList callsTo(const QString& method) const {
        QStringList lines;
        for (const QString& call : host->calls)
            if (call.section(u' ', 0, 0) == method)
                lines << call;
        return lines;
    }
    fake_backend::FakeBackend backend;
    std::unique_ptr<api::TarveloApi> api;
    std::unique_ptr<CaptureRepository> repository;
};

} // namespace tarvelo::testing
