// The signed-out Word Book over a store of 10,000 and 100,000 distinct words, each with its
// sentence, beside a bare Qt list (a QListView over a QSortFilterProxyModel of the same words
// and sentences) in the same run: opening until the first rows are painted, and searching
// as a person types, per letter until painted, with the longest single turn of the event
// loop that follows each letter (the stall a user feels). Aims: open at 100,000 within
// 150 ms, a letter within 1.5 times the bare list's and no stall over 50 ms.
#include "tarvelo/src/surface_hosts/modal_host.h"
#include "tarvelo/src/surface_hosts/snack_bar_host.h"
#include "tarvelo/src/word_book/word_book_screen.h"
#include "tarvelo_app_core/src/auth/auth_controller.h"
#include "tarvelo_app_core/src/auth/memory_session_store.h"
#include "tarvelo_local_store/src/local_store.h"
#include "tests/support/backend_client.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarvelo;

namespace {

// Letters typed one by one, then taken back.
const QString kTyped = QStringLiteral("tarn");

// Writes `n` in base 16, lowest digit first, one syllable per digit: 18 is digits 2 and 1, hence
// "nori". No syllable begins another, so different numbers cannot spell the same word.
QString wordNumber(int n) {
    static const char* const syllables[] = {"ta", "ri",  "no", "ve", "lu", "sa", "ko", "mi",
                                            "de", "ran", "bo", "te", "li", "ka", "po", "su"};
    QString word;
    do {
        word += QLatin1String(syllables[n % 16]);
        n /= 16;
    } while (n > 0);
    return word;
}

void fillStore(local_store::LocalStore& store, int words) {
    QList<local_store::JournalEntry> batch;
    for (int i = 1; i <= words; ++i) {
        local_store::JournalEntry e;
        e.seq = i;
        e.clientRowId = QStringLiteral("J-%1").arg(i);
        e.installId = QStringLiteral("INSTALL-1");
        e.surfaceUnit = wordNumber(i);
        e.targetLanguage = QStringLiteral("en");
        e.contextText =
            QStringLiteral("A sentence where %1 stands, long like a real one.").arg(e.surfaceUnit);
        e.contextLanguage = QStringLiteral("en");
        e.source = QStringLiteral("ocr");
        // One millisecond more per word, so no two captures share a time and their order is
        // definite.
        e.capturedAt = 1700000000000 + i;
        batch << e;
        // Entries are written 5,000 at a time, two batches for 10,000 words; the test on the last
        // word flushes a remainder when the count is no multiple of 5,000.
        if (batch.size() == 5000 || i == words) {
            store.drain(batch, store.journalCursor());
            batch.clear();
        }
    }
}

// Hands the screen's queries straight to the store. It holds only a reference, so the store must
// outlive every screen that was given this book.
class StoreBook : public app_core::LocalWordBook {
public:
    explicit StoreBook(local_store::LocalStore& store)
        : _store(store) {}
    int count(const QString& folded) override { return _store.countActiveWords(folded); }
    QList<local_store::WordRow> words(const QString& folded, int offset, int limit) override {
        return _store.activeWords(folded, offset, limit);
    }
    QList<local_store::ContextRow> contexts(const QString& wordId) override {
        return _store.contextsFor(wordId);
    }
    void softDelete(const QString& wordId) override { _store.softDelete(wordId); }
    void restore(const QString& wordId) override { _store.restore(wordId); }

private:
    local_store::LocalStore& _store;
};

// Read from nanoseconds because elapsed() gives whole milliseconds, too coarse for a fast letter.
double ms(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Runs the event loop for `forMs`, answering its longest single turn.
double longestTurn(int forMs) {
    QElapsedTimer total;
    total.start();
    double longest = 0;
    // The time is checked between turns only, so a long turn is measured whole even past the end:
    // a 90 ms turn begun within longestTurn(60) answers 90.
    while (total.elapsed() < forMs) {
        QElapsedTimer turn;
        turn.start();
        // Without WaitForMoreEvents this returns at once when nothing is pending, so waiting for
        // work is not counted as a stall.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        longest = std::max(longest, ms(turn));
    }
    return longest;
}

// `letters` has one time in milliseconds per step, the text change with its paint; `longestStall`
// is the worst event loop turn after any of them.
struct Typing {
    std::vector<double> letters;
    double longestStall = 0;
};

// Sorts its own copy. For an even count it takes the upper middle: of eight letters, the fifth
// smallest.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Types kTyped into `field` and takes it back, letter by letter.
template <typename Paint> Typing type(QLineEdit& field, Paint paint) {
    Typing typing;
    QStringList steps;
    // With "tarn" the two loops give t, ta, tar, tarn, tar, ta, t and the empty text: eight steps,
    // each different from the one before, so each setText() really changes the field.
    for (int i = 1; i <= kTyped.size(); ++i)
        steps << kTyped.left(i);
    for (int i = kTyped.size() - 1; i >= 0; --i)
        steps << kTyped.left(i);
    for (const QString& text : steps) {
        QElapsedTimer timer;
        timer.start();
        // textChanged is emitted inside setText(), so filtering connected directly to it falls
        // within the letter's time.
        field.setText(text);
        paint();
        typing.letters.push_back(ms(timer));
        // Work put off to the event loop shows up here and not in `letters`. The 60 ms also let it
        // run before the next letter is typed.
        typing.longestStall = std::max(typing.longestStall, longestTurn(60));
    }
    return typing;
}

// The result of one run of either list; `open` is in milliseconds.
struct Figures {
    double open = 0;
    Typing typing;
};

Figures runApp(local_store::LocalStore& store) {
    auto api = testing::backendClientFor("http://127.0.0.1:9");
    app_core::auth::MemorySessionStore sessions;
    app_core::auth::AuthController auth({.api = *api, .sessionStore = sessions});
    QWidget window;
    window.resize(900, 700);
    auto* layout = new QVBoxLayout(&window);
    auto* root = new QWidget;
    layout->addWidget(root);
    auto* modals = new ModalHost(root);
    auto* snackBars = new SnackBarHost(root);
    auto* rootLayout = new QVBoxLayout(root);
    window.show();
    // The empty window is shown and settled before the clock starts, so opening measures the
    // screen alone and not the creation of a window.
    longestTurn(100);

    Figures figures;
    QElapsedTimer timer;
    timer.start();
    auto* screen = new word_book::WordBookScreen({
        .api = *api,
        .auth = auth,
        .modals = *modals,
        .snackBars = *snackBars,
        .explanationLanguage = QStringLiteral("en"),
        .localBook = std::make_shared<StoreBook>(store),
    });
    rootLayout->addWidget(screen);
    // Loading may need the event loop, so events are turned until the phase changes. Any phase
    // other than loading ends the wait.
    while (screen->controller().phase() == app_core::WordBookPhase::loading)
        QCoreApplication::processEvents();
    // repaint() paints before it returns, where update() would only schedule it, so the first rows
    // are inside the measured time.
    window.repaint();
    figures.open = ms(timer);
    // Lets work left over from opening finish, so that the first letter is not charged for it.
    longestTurn(300);
    // Takes the first line edit found within the screen; the screen must have one, as the pointer
    // is used unchecked.
    auto* field = screen->findChild<QLineEdit*>();
    figures.typing = type(*field, [&] { window.repaint(); });
    // The screen was given the auth controller, the hosts and the API, so it goes before any of
    // them is disposed of or leaves scope. Deleting it also takes it out of its parent, so the
    // window does not delete it again.
    delete screen;
    auth.dispose();
    return figures;
}

// Follows the steps of runApp, with the same window size, pauses and typing, so that the two
// figures can be compared.
Figures runBareList(local_store::LocalStore& store) {
    QWidget window;
    window.resize(900, 700);
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    layout->addWidget(field);
    window.show();
    longestTurn(100);

    Figures figures;
    QElapsedTimer timer;
    timer.start();
    auto* model = new QStandardItemModel(&window);
    // The whole store is read up front, with one more query per word for its sentence, and all of
    // it counts towards the list's opening time.
    const int total = store.countActiveWords();
    for (const local_store::WordRow& row : store.activeWords({}, 0, total)) {
        const auto contexts = store.contextsFor(row.clientRowId);
        // A word with no context, or whose context has no text, still gets its row, with an empty
        // second line.
        const QString sentence =
            contexts.isEmpty() ? QString() : contexts.first().contextText.value_or(QString());
        // Word and sentence share one item, so the filter searches both: "ta" matches every filled
        // row through "stands" in its sentence, while "tarn" matches none.
        model->appendRow(new QStandardItem(row.surfaceUnit + QStringLiteral("\n") + sentence));
    }
    auto* proxy = new QSortFilterProxyModel(&window);
    proxy->setSourceModel(model);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    auto* view = new QListView;
    // The view may then take one row's size for all of them instead of measuring up to 100,000.
    view->setUniformItemSizes(true);
    view->setModel(proxy);
    layout->addWidget(view);
    QObject::connect(field, &QLineEdit::textChanged, proxy,
                     &QSortFilterProxyModel::setFilterFixedString);
    window.repaint();
    figures.open = ms(timer);
    longestTurn(300);
    figures.typing = type(*field, [&] { window.repaint(); });
    return figures;
}

void report(int words, const Figures& app, const Figures& bare) {
    std::printf("%7d words  open: app %7.1f ms, bare list %7.1f ms (aim: app <= 150 ms at "
                "100,000)\n",
                words, app.open, bare.open);
    const double appLetter = median(app.typing.letters);
    const double bareLetter = median(bare.typing.letters);
    std::printf("%7d words  letter (median of %zu): app %6.1f ms, bare list %6.1f ms, ratio "
                "%.2f (aim <= 1.5)\n",
                words, app.typing.letters.size(), appLetter, bareLetter,
                bareLetter > 0 ? appLetter / bareLetter : 0.0);
    // max_element is dereferenced, so both lists of letters must hold something; type() adds one
    // per step.
    std::printf("%7d words  letter (slowest): app %6.1f ms, bare list %6.1f ms\n", words,
                *std::max_element(app.typing.letters.begin(), app.typing.letters.end()),
                *std::max_element(bare.typing.letters.begin(), bare.typing.letters.end()));
    std::printf("%7d words  longest turn after a letter: app %6.1f ms, bare list %6.1f ms "
                "(aim: app <= 50 ms)\n",
                words, app.typing.longestStall, bare.typing.longestStall);
    // Shows this size's figures before the next, longer run even when the output goes to a pipe.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication is built, which reads it. A platform already set is kept, so
    // the bench can also run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const int words : {10000, 100000}) {
        // Each size gets an empty store of its own. The folder is declared before the store, so
        // the store is destroyed first and its directory removed after.
        QTemporaryDir folder;
        auto store =
            local_store::LocalStore::open(folder.filePath(QStringLiteral("local-store.db")));
        fillStore(store, words);
        // Alternated, each twice; the second of each is reported, with warm caches alike.
        runApp(store);
        runBareList(store);
        const Figures app = runApp(store);
        const Figures bare = runBareList(store);
        report(words, app, bare);
    }
    return 0;
}
