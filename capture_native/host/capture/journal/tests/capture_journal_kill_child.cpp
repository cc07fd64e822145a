// Appends to the journal in the folder given as its one argument until it is killed,
// printing the seq of every append the journal answered, one a line, as soon as it has it.
#include "capture_native/host/capture/journal/capture_journal.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    tarvelo::host::CaptureJournal journal(QString::fromLocal8Bit(argv[1]));
    for (qint64 i = 0;; ++i) {
        const QVariantMap answer = journal.queue().sync([&] {
            return journal.append(QStringLiteral("word %1").arg(i), QStringLiteral("en"),
                                  QStringLiteral("ocr"), 1700000000000 + i,
                                  QStringLiteral("A sentence with word %1 in it.").arg(i),
                                  QStringLiteral("en"), 16, 16 + QString::number(i).size() + 5);
        });
        if (!answer.contains(QStringLiteral("seq"))) {
            std::fprintf(stderr, "append failed\n");
            return 1;
        }
        std::printf("%lld\n", answer.value(QStringLiteral("seq")).toLongLong());
        std::fflush(stdout);
    }
}
