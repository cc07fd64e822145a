#pragma once

#include <QString>

namespace tarvelo::exporting {

// Whether CSV text holds a record after its first one (the header the backend starts every
// export with). Records end at a line break outside double quotes; blank ones don't count.
bool csvHasDataRecords(const QString& text);

} // namespace tarvelo::exporting
