#pragma once

#include <QString>

namespace ReportTexts {

// The plain text of a question's HTML with its images taken from the
// install folder; `dropHashes` also removes every "#" (the IR table). Read
// through a text document, hence beside the screens and not in the
// widget-free report texts (rules/reporttexts.h).
QString questionPlainText(const QString &html, const QString &appDir, bool dropHashes = false);

} // namespace ReportTexts
