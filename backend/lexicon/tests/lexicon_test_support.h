#pragma once

#include "backend/lexicon/src/lexicon.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>

namespace tarvelo::lexicon::testing {

// Runs the real importer; returns its exit code and writes its standard error to `errors`.
inline int runImporter(const QStringList& arguments, QString* errors = nullptr) {
    QProcess importer;
    importer.start(QStringLiteral(TARVELO_LEXICON_IMPORTER), arguments);
    if (!importer.waitForFinished(120000))
        return -1;
    if (errors)
        *errors = QString::fromUtf8(importer.readAllStandardError());
    return importer.exitStatus() == QProcess::NormalExit ? importer.exitCode() : -1;
}

// One line per sense: "pos: gloss", readings separated by "|".
inline std::string sensesText(const LexEntry& entry) {
    std::string text;
    for (const LexReading& reading : entry.readings) {
        if (!text.empty())
            text += "|";
        for (const LexSense& sense : reading.senses)
            text += sense.pos + ": " + sense.gloss + "\n";
    }
    return text;
}

} // namespace tarvelo::lexicon::testing
