/*
 * Sets up the overlay controller with the real panel view, fake appearance and dictionary, and a
 * clock moved by hand. Requests the controller makes go into `calls` as text, and save completions
 * are held until a test runs them, so a test decides when and how a save ends.
 */
#pragma once

#include "capture_native/host/overlay/capture_overlay_controller.h"
#include "capture_native/host/overlay/overlay_panel_view.h"
#include "capture_native/host/overlay/tests/manual_scheduler.h"
#include "platform/appearance/fake_appearance.h"
#include "platform/dictionary/fake_dictionary.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace tarvelo::host {

// The default unit occurs in the default sentence, so a plain capture() gives a card whose unit
// can be underlined there.
inline OverlayCapture capture(QString unit = "serendipity",
                              QString context = "It was pure serendipity that we met.") {
    OverlayCapture c;
    c.unit = std::move(unit);
    c.context = std::move(context);
    c.source = "ocr";
    return c;
}

// The overlay's controller over the real panel view, with a manual clock; the calls it
// makes out are kept as lines.
class OverlayCardTest : public ::testing::Test {
protected:
    OverlayCardTest() {
        auto scheduler = std::make_unique<testing::ManualScheduler>();
        // Taken before the scheduler is moved into the controller, which owns it from then on;
        // `clock` is valid as long as the controller lives.
        clock = scheduler.get();
        controller = std::make_unique<CaptureOverlayController>(
            overlayPanelViewFactory(appearance, dictionary), std::move(scheduler),
            [] { return QString("Alt+E"); });
        controller->onDismiss = [this] { calls << "dismissed"; };
        controller->onRequestExplanation = [this](auto& unit, auto& target, auto& language) {
            calls << QString("explain %1 %2 %3").arg(unit, target, language);
        };
        controller->onRequestContextPreview = [this](auto& unit, auto& sentence, auto&, auto&) {
            calls << QString("preview [%1] [%2]").arg(unit, sentence);
        };
        controller->onSave = [this](const OverlaySaveRequest& request,
                                    CaptureOverlayController::SaveCompletion completion) {
            calls << QString("save %1|%2").arg(request.unit, request.context.value_or("<none>"));
            completions.push_back(std::move(completion));
        };
    }

    void show(const OverlayCapture& c = capture()) {
        controller->show(c);
        QApplication::setActiveWindow(&panelView().panel());
        clock->runPending();
    }
    OverlayPanelView& panelView() { return *static_cast<OverlayPanelView*>(controller->view()); }
    CaptureCard& card() { return *panelView().card(); }
    // Empties the list as it returns it, so the next check sees just the calls made since.
    QStringList takeCalls() { return std::exchange(calls, {}); }

    // Declared before the controller, as is the dictionary: members are destroyed in reverse
    // order, so both outlive it.
    platform::FakeAppearance appearance;
    std::shared_ptr<platform::FakeDictionary> dictionary =
        std::make_shared<platform::FakeDictionary>();
    testing::ManualScheduler* clock = nullptr;
    std::unique_ptr<CaptureOverlayController> controller;
    QStringList calls;
    std::vector<CaptureOverlayController::SaveCompletion> completions;
};

} // namespace tarvelo::host
