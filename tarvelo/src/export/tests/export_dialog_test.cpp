/*
 * Drives the export dialog through clicks and key presses in a real window, with a fake HTTP
 * backend and a fake save panel behind it. A test calls open() first, because the helpers that
 * look up labels and buttons go through the dialog pointer it sets. It then clicks, waits for the
 * flow to go idle, and compares the visible texts, the requests the backend received and the names
 * the panel was asked to save.
 */
#include "tarvelo/src/export/export_dialog.h"
#include "tarvelo/src/export/export_switch.h"
#include "tarvelo/src/export/tests/export_fixture.h"
#include "tarvelo/src/surface_hosts/modal_host.h"
#include "tarvelo_app_core/src/design/live_palette.h"
#include "tests/support/label_checks.h"
#include "tests/support/widget_events.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace tarvelo::exporting {
namespace {

using namespace testing;
using tarvelo::testing::waitUntil;
using Answer = SavePanel::Answer;

// The dialog as the Word Book shows it: presented over a window's root.
class ExportDialogTest : public ExportTest {
protected:
    // The layout takes root over as a child of the window, so the window deletes it. The window
    // has to be active because the Escape test asks the application for its focus widget. A
    // failure here is an EXPECT, since gtest's fatal assertions return from the function and
    // cannot be used in a constructor.
    ExportDialogTest() {
        window.resize(900, 700);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(root);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // The presenter goes on from a later turn, while the test is still here.
    ~ExportDialogTest() override {
        while (modals.isPresenting())
            modals.cancel();
        tarvelo::testing::drainEvents();
    }

    // The count only sets the number the dialog is told; the words in the backend come from the
    // fixture's seed.
    void open(int count = 2) {
        dialog = new ExportDialog(palette, dependencies(count));
        presenting = std::make_unique<QCoro::Task<void>>(ExportDialog::present(modals, dialog));
        // Runs when the presentation has ended, so `closed` tells that present() returned, not
        // merely that the dialog was hidden.
        presenting->then([this] { closed = true; });
        ASSERT_TRUE(waitUntil([this] { return dialog->isVisible(); }));
    }

    // The texts shown in the dialog, in reading order.
    QStringList shown() const {
        // Hidden labels are left out, so a text of the form that is still visible on the done view
        // would show up in the comparison.
        QList<QLabel*> labels;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (label->isVisibleTo(dialog) && !label->text().isEmpty())
                labels << label;
        // Positions are mapped to the dialog because the labels may have different parents. The
        // sort is stable, so labels at the same height keep the order findChildren gave them.
        std::stable_sort(labels.begin(), labels.end(), [this](QLabel* a, QLabel* b) {
            return a->mapTo(dialog, QPoint()).y() < b->mapTo(dialog, QPoint()).y();
        });
        QStringList texts;
        for (QLabel* label : labels)
            texts << label->text();
        return texts;
    }
    // Matches the whole label and skips hidden buttons. A miss records a failure and returns null,
    // which click() then stops on.
    QAbstractButton* button(const QString& label) const {
        for (QAbstractButton* candidate : dialog->findChildren<QAbstractButton*>())
            if (candidate->text() == label && candidate->isVisibleTo(dialog))
                return candidate;
        ADD_FAILURE() << "no button " << label.toStdString();
        return nullptr;
    }
    // Where a person would click once the dialog has settled after a change.
    void click(QWidget* target) {
        // A fatal assertion leaves only this helper; the test that called it runs on.
        ASSERT_TRUE(target);
        tarvelo::testing::drainEvents();
        QTest::mouseClick(target, Qt::LeftButton);
    }
    // A dialog that has already been destroyed counts as idle, so the wait also ends when the
    // dialog closes.
    bool waitIdle() {
        return waitUntil([this] { return !dialog || !dialog->flow().busy(); });
    }

    app_core::design::LivePalette palette;
    QWidget window;
    QWidget* root = new QWidget;
    // Built from root, so root must be declared above it. Members go in reverse order, which
    // destroys the host before the window deletes root.
    ModalHost modals{root};
    // Turns null when the dialog is destroyed, which waitIdle() and the Escape test rely on.
    QPointer<ExportDialog> dialog;
    std::unique_ptr<QCoro::Task<void>> presenting;
    bool closed = false;
};

TEST_F(ExportDialogTest, CsvWithAttributionIsSavedAndTheDoneViewNamesTheFile) {
    open();
    EXPECT_EQ(shown().mid(0, 3),
              (QStringList{"Export Word Book",
                           "Export your 2 saved words and phrases to use elsewhere. Your saved "
                           "data is never changed.",
                           "FORMAT"}));
    ASSERT_TRUE(button(QStringLiteral("Export deck")));

    click(button(QStringLiteral("CSV")));
    click(dialog->findChild<ExportSwitch*>());
    EXPECT_TRUE(dialog->findChild<ExportSwitch*>()->isChecked());
    // The action button is looked up by its new label, so this click also proves that choosing CSV
    // renamed it from "Export deck".
    click(button(QStringLiteral("Export CSV")));
    ASSERT_TRUE(waitIdle());

    // Compares the full list, so no label of the form may remain visible beside the done view.
    EXPECT_EQ(shown(), (QStringList{
                           "Word Book exported",
                           "2 words and phrases saved as CSV — open it in a spreadsheet, or "
                           "import it into Anki. Revealed in the file manager.",
                           "tarvelo-export.csv",
                           "2 words and phrases · CSV",
                       }));
    EXPECT_EQ(exportRequests(), QStringList{"format=csv attribution=true"});
    EXPECT_TRUE(panel.saved(QStringLiteral("tarvelo-export.csv")).startsWith("word,context"));

    click(button(QStringLiteral("Done")));
    EXPECT_TRUE(waitUntil([this] { return closed; }));
    EXPECT_FALSE(modals.isPresenting());
}

TEST_F(ExportDialogTest, EveryTextAndTheOffSwitchReadInBothThemes) {
    open();
    auto* attribution = dialog->findChild<ExportSwitch*>();
    ASSERT_TRUE(attribution && !attribution->isChecked());
    for (const auto* look : {&app_core::design::OnboardingPalette::light(),
                             &app_core::design::OnboardingPalette::dark()}) {
        SCOPED_TRACE(look->isDark ? "dark" : "light");
        // The palette changes while the dialog is open, so the colours must follow a live change
        // and not just the palette at construction.
        palette.setPalette(*look);
        tarvelo::testing::drainEvents();
        // Joined into one string so that a failure prints the labels concerned.
        EXPECT_EQ(tarvelo::testing::lowContrastLabels(*dialog).join(u'\n').toStdString(), "");
        EXPECT_EQ(tarvelo::testing::clippedLabels(*dialog).join(u'\n').toStdString(), "");
        EXPECT_GE(tarvelo::testing::controlContrast(*dialog, *attribution), 3.0);
    }
}

TEST_F(ExportDialogTest, OneWordDeckTakesTheSingular) {
    // The backend still holds two words; both the lead and the done view take their number from
    // the count passed in, here 1, and not from the exported rows.
    open(1);
    EXPECT_EQ(shown().at(1), QStringLiteral("Export your 1 saved word or phrase to use "
                                            "elsewhere. Your saved data is never changed."));
    click(button(QStringLiteral("Export deck")));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(shown(), (QStringList{
                           "Word Book exported",
                           "1 card saved as an Anki deck — double-click it to import, or use "
                           "File → Import in Anki. Revealed in the file manager.",
                           "tarvelo.apkg",
                           "1 card · Anki deck",
                       }));
}

TEST_F(ExportDialogTest, FailuresStayOnTheFormWithTheirLineAndTheButtonUsable) {
    // Only the first request fails. The second export must get its rows, or it would never reach
    // the save panel that cancels it.
    backend.failRoute("GET", "/export", RouteFailure::answer(503).times(1));
    open();
    click(button(QStringLiteral("Export deck")));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(shown().contains(
        QStringLiteral("Couldn’t export right now — check your connection and try again.")));

    // Cancelling the save dialog clears the line and leaves the form as it was.
    panel.answer = Answer::cancel;
    click(button(QStringLiteral("Export deck")));
    ASSERT_TRUE(waitIdle());
    // Two exports ran but one name was asked for: the first ended at the fetch, before the panel.
    EXPECT_EQ(panel.asked, QStringList{"tarvelo.apkg"});
    EXPECT_FALSE(shown().contains(
        QStringLiteral("Couldn’t export right now — check your connection and try again.")));
    EXPECT_TRUE(button(QStringLiteral("Export deck"))->isEnabled());
    EXPECT_FALSE(closed);
}

TEST_F(ExportDialogTest, EscapeDuringAnExportClosesItAndNothingIsSaved) {
    // The delay keeps the export in flight long enough for the key press; the wait below makes
    // sure the request has reached the backend first.
    backend.failRoute("GET", "/export", RouteFailure::slow(std::chrono::milliseconds(200)));
    open();
    click(button(QStringLiteral("Export deck")));
    ASSERT_TRUE(waitUntil([this] { return !backend.requestsTo("GET", "/export").empty(); }));
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    tarvelo::testing::pressKey(focused, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([this] { return closed && !dialog; }));
    // Twice the backend's delay, so a late answer has had time to arrive and would have reached
    // the panel by now.
    QTest::qWait(400);
    EXPECT_TRUE(panel.asked.isEmpty());
}

} // namespace
} // namespace tarvelo::exporting
