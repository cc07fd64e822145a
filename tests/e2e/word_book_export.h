#pragma once

#include "tests/e2e/accessibility_tree.h"
#include "tests/e2e/host_process.h"

#include <QString>
#include <QStringList>

namespace tarvelo::e2e {

enum class ExportFormat { csv, deck };

// Exports the Word Book shown in `tree` from its dialog in `format`, saving to `path` through
// the save dialog, and closes the dialog on its done view. Fails the test where a step fails;
// `host`'s log goes with the failure.
void exportWordBook(const AccessibleObject& tree, const HostProcess& host, ExportFormat format,
                    const QString& path);

// The fields of every note in the deck package at `path`, empty when it cannot be read.
QStringList deckNotes(const QString& path);

} // namespace tarvelo::e2e
