/*
 * Drives the capture overlay on a real X display: xdotool sends keys and clicks through the
 * server, and screen grabs are compared with the palette's colours. The fixture first covers the
 * primary screen with a solid green window, then show() puts a card above it, waits until its
 * window is exposed and runs the event loop for a moment before pixels are read. Each show()
 * replaces the controller, so looping tests fetch the panel, card and popup again afterwards. The
 * popup test also swaps the application palette and an environment variable, which it puts back
 * within each pass.
 */
#include "capture_native/host/capture/own_windows/own_windows.h"
#include "capture_native/host/overlay/capture_overlay_controller.h"
#include "capture_native/host/overlay/capture_overlay_panel.h"
#include "capture_native/host/overlay/overlay_panel_view.h"
#include "platform/appearance/fake_appearance.h"
#include "platform/dictionary/tests/scripted_dict_server.h"
#include "tests/support/async_wait.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QWindow>
#include <gtest/gtest.h>

namespace tarvelo::host {
namespace {

// The ASSERT macros return from this helper alone: a failure marks the test as failed, but the
// calling test runs on.
void xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    // Blocks for up to five seconds without running the test's own event loop, so the widgets
    // handle the input once the caller waits or settles. A program that cannot be started gives
    // false here too.
    ASSERT_TRUE(process.waitForFinished(5000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

// The real window on the X display, typed into through the X server.
TEST(OverlayX11Test, CardTakesTypingAndEscOnTheDisplay) {
    // Declared before the controller, so it is destroyed after it.
    platform::FakeAppearance appearance;
    const std::unique_ptr<CaptureOverlayController> overlay =
        makeDesktopOverlayController(appearance, [] { return QString("Alt+E"); });
    CaptureOverlayController& controller = *overlay;
    // Both callbacks write to one list, so the last check covers their order as well as their
    // text.
    QStringList calls;
    controller.onDismiss = [&] { calls << "dismissed"; };
    controller.onRequestExplanation = [&](auto& unit, auto&, auto&) { calls << "explain " + unit; };

    OverlayCapture capture;
    capture.unit = "serendipity";
    capture.context = "It was pure serendipity.";
    capture.source = "ocr";
    controller.show(capture);
    // The cast is unchecked and holds while makeDesktopOverlayController() builds an
    // OverlayPanelView.
    auto& view = *static_cast<OverlayPanelView*>(controller.view());
    QWidget& panel = view.panel();
    // Typed keys go to the window that has the X focus, so typing before the unit field has it
    // would lose letters. The window handle is null until the native window exists, hence the test
    // before isExposed().
    ASSERT_TRUE(testing::waitUntil([&] {
        return panel.windowHandle() && panel.windowHandle()->isExposed() &&
               view.card()->unitField->hasFocus();
    }));
    // X window ids fit in 32 bits, while WId is as wide as a pointer.
    EXPECT_TRUE(ownWindowIds().contains(quint32(panel.winId())));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // The unit is selected, so typing replaces it.
    xdotool({"type", "--delay", "30", "luck"});
    ASSERT_TRUE(testing::waitUntil([&] { return calls.contains("explain luck"); }));
    EXPECT_EQ(view.card()->unitField->text(), "luck");

    xdotool({"key", "Escape"});
    ASSERT_TRUE(testing::waitUntil([&] { return !panel.isVisible(); }));
    // The whole list is compared: a request for "serendipity", one for a half-typed "lu" or a
    // second dismissal would add an entry and fail here.
    EXPECT_EQ(calls, (QStringList{"explain luck", "dismissed"}));
}

// A plain window under the card, so what shows through its corners is known.
class Backdrop : public QWidget {
public:
    // Opaque green, 0/192/0. near() compares the three colour channels and ignores the alpha byte.
    static constexpr QRgb kColour = 0xff00c000;

    Backdrop()
        : QWidget(nullptr, Qt::FramelessWindowHint) {
        QPalette colours = palette();
        colours.setColor(QPalette::Window, QColor(kColour));
        setPalette(colours);
        setAutoFillBackground(true);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
        show();
        // An ASSERT cannot stand in a constructor, so a backdrop that fails to appear is recorded
        // and the test goes on. show() has already created the window handle.
        EXPECT_TRUE(testing::waitUntil([&] { return windowHandle()->isExposed(); }));
    }
};

// What the display shows over `rect` (global), as the X server composes it.
QImage screenPixels(const QRect& rect) {
    // Window 0 stands for the whole screen, so the grab includes whatever overlaps. The tests
    // index the image with widget coordinates, which needs a device pixel ratio of 1.
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The limit applies to each channel by itself and is inclusive: with 6, channel values 200 and 206
// match and 200 and 207 do not. A tolerance of 0 asks for the same colour.
bool near(QRgb a, QRgb b, int tolerance = 6) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

OverlayCapture sampleCapture(QString context = "It was pure serendipity.") {
    OverlayCapture capture;
    capture.unit = "serendipity";
    capture.context = std::move(context);
    capture.source = "ocr";
    return capture;
}

class OverlayScreenTest : public ::testing::Test {
protected:
    void show(const OverlayCapture& capture) {
        // The new controller is built before the assignment destroys the previous one. Pointers
        // into the old card are dead after this line.
        overlay = makeDesktopOverlayController(appearance, [] { return QString("Alt+E"); });
        overlay->show(capture);
        ASSERT_TRUE(testing::waitUntil(
            [&] { return panel().windowHandle() && panel().windowHandle()->isExposed(); }));
        settle();
    }
    // Lets the card paint and the X server draw it.
    void settle() {
        // Painting by the server gives no event to wait for, so a fixed 300 ms pass while events
        // are handled in slices of at most 20 ms.
        QDeadlineTimer pause(300);
        while (!pause.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    OverlayPanelView& panelView() { return *static_cast<OverlayPanelView*>(overlay->view()); }
    QWidget& panel() { return panelView().panel(); }

    // Declared first, so it is on screen before a card is shown and goes away after the
    // controller.
    Backdrop backdrop;
    platform::FakeAppearance appearance;
    std::unique_ptr<CaptureOverlayController> overlay;
};

TEST_F(OverlayScreenTest, RoundedCornersShowTheWindowBeneath) {
    show(sampleCapture());
    const QRect frame = panel().geometry();
    const QImage pixels = screenPixels(frame);
    const QRgb wash = QColor(OverlayPalette::light().tint.rgb()).rgb();
    const QRgb edge = CaptureOverlayPanel::edgeFor(QColor(wash)).rgb();
    // Has to equal the radius the card is drawn with, and be a whole number, since the squares
    // below are cut with int(radius).
    const double radius = 16;
    // The centres of the four corners' curves.
    const QPointF centres[] = {{radius, radius},
                               {frame.width() - radius, radius},
                               {radius, frame.height() - radius},
                               {frame.width() - radius, frame.height() - radius}};
    for (const QPointF centre : centres) {
        SCOPED_TRACE(::testing::Message() << "curve around " << centre.x() << "," << centre.y());
        // Picks the 16-pixel square in the frame's corner: in a frame 400 wide, left is 0 for the
        // left centres and 384 for the right ones.
        const int left = centre.x() < frame.width() / 2 ? 0 : frame.width() - int(radius);
        const int top = centre.y() < frame.height() / 2 ? 0 : frame.height() - int(radius);
        int beneath = 0;
        for (int y = top; y < top + int(radius); ++y)
            for (int x = left; x < left + int(radius); ++x) {
                const QRgb pixel = pixels.pixel(x, y);
                // Measured from the pixel's middle. Around the centre 16,16, pixel 0,0 lies 21.9
                // away and is outside, 15,15 lies 0.7 away and is inside, and 4,5 lies 15.6 away,
                // in the two-pixel ring where either colour may show.
                const QPointF offset = QPointF(x + 0.5, y + 0.5) - centre;
                const double distance = std::hypot(offset.x(), offset.y());
                const std::string where = std::to_string(x) + "," + std::to_string(y);
                if (distance > radius + 1)
                    EXPECT_TRUE(near(pixel, Backdrop::kColour, 0)) << "outside at " << where;
                else if (distance < radius - 1)
                    EXPECT_FALSE(near(pixel, Backdrop::kColour, 40)) << "inside at " << where;
                else
                    EXPECT_TRUE(near(pixel, Backdrop::kColour, 0) || near(pixel, wash) ||
                                near(pixel, edge))
                        << "a dark fringe on the curve at " << where << ": "
                        << QColor(pixel).name().toStdString();
                // Adds 0 or 1. About 55 of the square's 256 pixels lie beyond the curve, so the
                // floor of 40 leaves room for ring pixels that the card covers.
                beneath += near(pixel, Backdrop::kColour, 0);
            }
        // Outside a 16-pixel curve lies about a fifth of its square.
        EXPECT_GT(beneath, 40);
    }
    // A one-pixel edge a step darker than the wash runs round the card, then the wash.
    EXPECT_TRUE(near(pixels.pixel(frame.width() / 2, 0), edge));
    EXPECT_TRUE(near(pixels.pixel(0, frame.height() / 2), edge));
    EXPECT_TRUE(near(pixels.pixel(frame.width() / 2, 2), wash));
    // Gives the edge checks their meaning: were wash and edge within the tolerance of 6, a missing
    // edge would still match.
    EXPECT_GT(qGray(wash) - qGray(edge), 30);
}

// The popup as the user sees it, in either appearance (the application's colours follow
// it too), with an answer that arrives in pieces as remote servers send it.
TEST_F(OverlayScreenTest, DictionaryPopupShowsTheEntryFromTheServer) {
    const QPalette desktopColours = QGuiApplication::palette();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        testing::ScriptedDictServer server;
        server.answer = "150 1 definitions retrieved\r\n"
                        "151 \"serendipity\" wn \"WordNet (r) 3.0 (2006)\"\r\n"
                        "serendipity\r\n    n 1: good luck in making unexpected discoveries\r\n"
                        ".\r\n250 ok\r\n";
        server.splitAt = {40, 90};
        // Set before show(), which builds the controller, and cleared right after it, so the
        // address has to be read by then and later tests do not inherit it.
        qputenv("TARVELO_DICTIONARY_SERVER", "127.0.0.1:" + QByteArray::number(server.port()));
        appearance.setDark(dark);
        if (dark) {
            QPalette colours = desktopColours;
            colours.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
            colours.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
            QGuiApplication::setPalette(colours);
        }
        show(sampleCapture());
        qunsetenv("TARVELO_DICTIONARY_SERVER");

        QWidget* button = panelView().card()->dictionaryButton;
        // xdotool takes screen coordinates. Moving and clicking in one command puts the click
        // where the pointer has just arrived.
        const QPoint at = button->mapToGlobal(button->rect().center());
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
        // Fetched again on each poll, since it may be null until the click is handled. In the
        // scripted answer "unexpected" stands in the definition alone, so finding it means the
        // last piece has arrived.
        DictionaryPopup* popup = nullptr;
        ASSERT_TRUE(testing::waitUntil([&] {
            popup = panelView().dictionaryPopup();
            return popup && popup->isVisible() && popup->shownText().contains("unexpected");
        }));
        settle();

        const QRect frame = popup->geometry();
        EXPECT_EQ(frame.width(), 380);
        EXPECT_GT(frame.height(), 80);
        const OverlayPalette& palette = dark ? OverlayPalette::dark() : OverlayPalette::light();
        const QImage pixels = screenPixels(frame);
        const QRgb sheet = QColor(palette.tint.rgb()).rgb();
        int plain = 0;
        int inked = 0;
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x) {
                const QRgb pixel = pixels.pixel(x, y);
                plain += near(pixel, sheet);
                // Glyph edges are blended with the sheet, so ink gets a tolerance of 24 where the
                // plain sheet gets 6.
                inked += near(pixel, palette.ink2.rgb(), 24);
            }
        // One sheet of the card's wash with text in the card's ink on it: the word, the
        // dictionary's name and the entry.
        EXPECT_GT(plain, pixels.width() * pixels.height() * 3 / 4);
        EXPECT_GT(inked, 200);
        popup->hide();
        QGuiApplication::setPalette(desktopColours);
    }
}

// Lines the sentence's text takes at the view's width.
int laidOutLines(QuietTextView* view) {
    // A block is a paragraph and lineCount() counts its wrapped lines, so one long sentence can
    // give 5. A block not laid out yet counts 0, so the view has to be shown first.
    int lines = 0;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
        lines += block.layout()->lineCount();
    return lines;
}

TEST_F(OverlayScreenTest, SentenceBoxScrollsOnlyBeyondThreeLines) {
    // Three lines is the tallest text without a bar, so the cases stand below, at and above that
    // limit.
    const struct {
        QString sentence;
        int lines;
        bool scrolls;
    } cases[] = {
        {"It was pure serendipity that we met on the last train home, both of us late.", 2, false},
        {"It was pure serendipity that we met on the last train home, both of us late, and "
         "then we talked all the way to the coast.",
         3, false},
        {QString("It was pure serendipity that we met. ").repeated(6), 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        show(sampleCapture(c.sentence));
        QuietTextView* view = panelView().card()->sentenceView;
        // Checks the sample before the box: with another font or width the sentence would wrap
        // differently and say nothing about the limit.
        ASSERT_EQ(laidOutLines(view), c.lines);
        EXPECT_EQ(view->verticalScrollBar()->isVisible(), c.scrolls);

        // On screen: the strip along the box's right edge is plain box unless a bar is drawn.
        const QRect box(view->mapToGlobal(QPoint(0, 0)), view->size());
        // QRect::right() is x + width - 1. A box at x 100 and 200 wide gives 299, so the strip
        // covers columns 285 to 298 and leaves out the last one, as well as two rows at the top
        // and bottom.
        const QImage strip =
            screenPixels(QRect(box.right() - 14, box.top() + 2, 14, box.height() - 4));
        // The box's colour is taken from the screen instead of a palette, so this corner has to be
        // free of text and bar.
        const QRgb fill = strip.pixel(strip.width() - 1, 0);
        int other = 0;
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < strip.width(); ++x)
                other += !near(strip.pixel(x, y), fill, 2);
        if (c.scrolls)
            EXPECT_GT(other, 20);
        else
            EXPECT_EQ(other, 0);
    }
}

} // namespace
} // namespace tarvelo::host
