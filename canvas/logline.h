#pragma once

#include <QString>

class QLoggingCategory;

namespace Gui {

// The designer's own log lines go to the Qt category "PmX Logger" at INFO; the designer's start-up
// routes that category into its log file.
const QLoggingCategory &pmxLogger();

// "[yyyy.MM.dd hh:mm:ss]" followed by text, which begins with a blank.
QString logLineText(const QString &text);
// Writes logLineText(text) at INFO on "PmX Logger".
void logLine(const QString &text);

} // namespace Gui
