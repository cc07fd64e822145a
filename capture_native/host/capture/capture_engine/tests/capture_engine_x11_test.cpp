/*
 * Runs the engine on a real X11 display against a window of known text. The fixture moves the
 * pointer onto a word, captures and compares the snapshot with the paragraph. CoverWindow hides
 * part of the text, and PretendCompositor redirects windows into off-screen storage, so that the
 * same covered line can be captured without a compositor and then with one. The windows must be
 * painted, and the pointer in place, before a capture.
 */
#include "capture_native/host/capture/capture_engine/capture_engine.h"
#include "capture_native/host/capture/own_windows/own_windows.h"
#include "tests/support/async_wait.h"
#include "tests/support/text_window.h"

#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <xcb/composite.h>
#include <xcb/xcb.h>

using namespace tarvelo::host;
using tarvelo::testing::awaitTask;
using tarvelo::testing::TextWindow;
using tarvelo::testing::waitUntil;

namespace {

const QStringList paragraph{
    QStringLiteral("Reading a page of text on the screen is easy."),
    QStringLiteral("Learning new words every day keeps the mind sharp."),
    QStringLiteral("Press the shortcut while the pointer rests on a word."),
};

// A plain grey window laid over part of another.
class CoverWindow : public QWidget {
public:
    explicit CoverWindow(QRect geometry) {
        // Without a frame, the geometry asked for is that of the painted area, with no title bar
        // added.
        setWindowFlag(Qt::FramelessWindowHint);
        setGeometry(geometry);
    }
    bool painted = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QColor(120, 120, 120));
        painted = true;
    }
};

// Plays the compositor: holds the compositor selection and keeps every top-level window's
// pixels off screen while the server still draws them.
class PretendCompositor {
public:
    PretendCompositor() {
        _connection = xcb_connect(nullptr, nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(_connection)).data;
        // A selection needs a window as its owner. This one takes input only and is never mapped,
        // so it shows nothing.
        _owner = xcb_generate_id(_connection);
        xcb_create_window(_connection, XCB_COPY_FROM_PARENT, _owner, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const char name[] = "_NET_WM_CM_S0";
        // The length leaves out the terminating zero, and the 0 for only_if_exists creates the
        // atom if the server does not have it yet.
        auto* atom = xcb_intern_atom_reply(
            _connection, xcb_intern_atom(_connection, 0, sizeof(name) - 1, name), nullptr);
        xcb_set_selection_owner(_connection, _owner, atom->atom, XCB_CURRENT_TIME);
        free(atom);
        // The Composite extension expects a client to agree on a version before its other
        // requests. The reply itself is not needed.
        free(xcb_composite_query_version_reply(
            _connection, xcb_composite_query_version(_connection, 0, 4), nullptr));
        // In automatic mode the server still copies the off-screen contents to the screen, so
        // nothing has to be drawn here.
        xcb_composite_redirect_subwindows(_connection, screen->root,
                                          XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        // A round trip, so the redirection holds before the test goes on.
        free(xcb_get_input_focus_reply(_connection, xcb_get_input_focus(_connection), nullptr));
    }
    // Closing the connection is the whole cleanup: the server then destroys the owner window and
    // ends the redirection and the selection's ownership.
    ~PretendCompositor() { xcb_disconnect(_connection); }

private:
    xcb_connection_t* _connection;
    xcb_window_t _owner;
};

// Each test gets its own window, engine and callback count. The engine is built with its defaults,
// not with fakes.
class CaptureEngineX11 : public ::testing::Test {
protected:
    void SetUp() override {
        window.show();
        // An unpainted window would be captured without its text.
        ASSERT_TRUE(waitUntil([&] { return window.painted; }));
        tarvelo::testing::drainEvents();
    }

    // Puts the pointer on `word` of line `line` and captures.
    QVariantMap captureAt(int line, const QString& word) {
        // The word's rectangle is in window coordinates and the pointer is set in global ones,
        // hence the mapping.
        const QRect rect = window.wordRect(line, word);
        const QPoint target = window.mapToGlobal(rect.center());
        QCursor::setPos(target);
        // The engine asks for the pointer on a connection of its own: the warp must be done.
        EXPECT_TRUE(waitUntil([&] { return QCursor::pos() == target; }));
        tarvelo::testing::drainEvents();
        // After thirty seconds without an answer the result is an empty map, which fails the
        // comparisons in the tests.
        return awaitTask(engine.captureSnapshot([this] { ++imageCallbacks; }),
                         std::chrono::seconds(30))
            .value_or(QVariantMap());
    }

    static QVariantMap lineWith(const QVariantMap& snapshot, const QString& text) {
        for (const QVariant& line : snapshot.value("lines").toList()) {
            if (line.toMap().value("text").toString().contains(text))
                return line.toMap();
        }
        return {};
    }

    // Reads back a box map from the snapshot. Missing keys read as 0, so an absent box becomes an
    // empty rectangle.
    static QRectF box(const QVariant& map) {
        const QVariantMap m = map.toMap();
        return {m.value("x").toDouble(), m.value("y").toDouble(), m.value("width").toDouble(),
                m.value("height").toDouble()};
    }

    TextWindow window{paragraph, 22};
    CaptureEngine engine;
    std::atomic<int> imageCallbacks{0};
};

} // namespace

// Checks that the parts of one snapshot agree with each other: cursor, line box, character boxes
// and span must all lead to the word the pointer was put on.
TEST_F(CaptureEngineX11, SnapshotOfTheWindowUnderThePointer) {
    const QVariantMap snapshot = captureAt(2, QStringLiteral("shortcut"));
    ASSERT_FALSE(snapshot.contains("error")) << snapshot.value("error").toString().toStdString();
    EXPECT_EQ(imageCallbacks, 1);
    EXPECT_EQ(snapshot.value("recognitionLanguages"), QVariantList{QStringLiteral("en")});
    EXPECT_FALSE(snapshot.value("screenName").toString().isEmpty());

    const QVariantMap line = lineWith(snapshot, QStringLiteral("shortcut"));
    ASSERT_FALSE(line.isEmpty()) << "recognised lines: " << snapshot.value("lines").toList().size();
    EXPECT_EQ(line.value("text"), paragraph[2]);
    const QVariantMap cursorMap = snapshot.value("cursor").toMap();
    const QPointF cursor(cursorMap.value("x").toDouble(), cursorMap.value("y").toDouble());
    const QRectF lineBox = box(line.value("box"));
    // Cursor and boxes share one coordinate system, so they can be compared directly.
    EXPECT_TRUE(cursor.x() > lineBox.x() && cursor.x() < lineBox.x() + lineBox.width());
    EXPECT_TRUE(cursor.y() > lineBox.y() && cursor.y() < lineBox.y() + lineBox.height());

    // The pointer lies in the boxes of the word's own code units.
    const QVariantList charBoxes = line.value("charBoxes").toList();
    // One box for each UTF-16 unit, so an index in the text is also an index in this list. The
    // indexing below depends on it, hence the fatal check.
    ASSERT_EQ(charBoxes.size(), paragraph[2].size());
    const qsizetype start = paragraph[2].indexOf(u"shortcut");
    QRectF word = box(charBoxes[start]);
    // "shortcut" starts at offset 10 and has 8 letters, so the boxes 10 to 17 are united.
    for (qsizetype i = start; i < start + 8; ++i)
        word = word.united(box(charBoxes[i]));
    EXPECT_TRUE(cursor.x() > word.x() && cursor.x() < word.x() + word.width());

    // A line away from the pointer comes without character boxes.
    EXPECT_FALSE(lineWith(snapshot, QStringLiteral("Reading")).contains("charBoxes"));

    // The span is the paragraph, anchored on the character under the pointer; no selection.
    const QVariantMap span = snapshot.value("cursorVisualSpan").toMap();
    EXPECT_EQ(span.value("text"), paragraph.join('\n'));
    EXPECT_EQ(span.value("detectedLanguage"), QStringLiteral("en"));
    const QVariantMap anchor = span.value("anchor").toMap();
    const qint64 lineIndex = anchor.value("lineIndex").toLongLong();
    EXPECT_EQ(snapshot.value("lines").toList().value(lineIndex).toMap().value("text"),
              paragraph[2]);
    const qint64 offset = anchor.value("utf16Offset").toLongLong();
    // For "shortcut" the anchor must fall between 10 and 17.
    EXPECT_GE(offset, start);
    EXPECT_LT(offset, start + 8);
    EXPECT_FALSE(snapshot.contains("selectionRect"));
}

// The pointer lies on the window itself, so only the registration can make the capture fail. The
// window is unregistered before the checks, so that later tests see it as an ordinary one.
TEST_F(CaptureEngineX11, OwnWindowIsPassedOver) {
    registerOwnWindow(quint32(window.winId()));
    const QVariantMap snapshot = captureAt(1, QStringLiteral("words"));
    unregisterOwnWindow(quint32(window.winId()));
    EXPECT_EQ(snapshot, (QVariantMap{{"error", QStringLiteral("windowUnavailable")}}));
    EXPECT_EQ(imageCallbacks, 0);
}

TEST_F(CaptureEngineX11, UnderACompositorCoveredPartsAreRead) {
    // The first line lies under another window; only the compositor's copy still shows it.
    const QRect firstLine = window.wordRect(0, paragraph[0]);
    // Spans the window's width and reaches 6 px above and below the first line. The last line,
    // where the pointer goes, stays uncovered.
    CoverWindow cover(QRect(window.mapToGlobal(QPoint(0, firstLine.top() - 6)),
                            QSize(window.width(), firstLine.height() + 12)));
    cover.show();
    ASSERT_TRUE(waitUntil([&] { return cover.painted; }));
    tarvelo::testing::drainEvents();

    const QVariantMap screenOnly = captureAt(2, QStringLiteral("pointer"));
    // Proves that the cover really hides the line. Without this, the second half could pass with
    // the cover in the wrong place.
    EXPECT_TRUE(lineWith(screenOnly, QStringLiteral("Reading")).isEmpty());

    // Kept as a named object so that the redirection lasts until the test ends.
    const PretendCompositor compositor;
    // Shown afresh, the windows draw into the pixmaps the compositor keeps.
    for (auto* shown : {static_cast<QWidget*>(&window), static_cast<QWidget*>(&cover)})
        shown->hide();
    // Cleared while the windows are hidden, so the waits below see the new paint and not the one
    // from before.
    window.painted = cover.painted = false;
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.painted; }));
    // Shown after the text window has been painted, so that it comes to lie on top again.
    cover.show();
    ASSERT_TRUE(waitUntil([&] { return cover.painted; }));
    tarvelo::testing::drainEvents();
    const QVariantMap composited = captureAt(2, QStringLiteral("pointer"));
    // The covered line is now read in full, and the uncovered one still is.
    EXPECT_EQ(lineWith(composited, QStringLiteral("Reading")).value("text"), paragraph[0]);
    EXPECT_EQ(lineWith(composited, QStringLiteral("pointer")).value("text"), paragraph[2]);
}
