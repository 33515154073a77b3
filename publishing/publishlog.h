#pragma once

#include <QString>

namespace Gui {

// The designer's log line form for what the publishing operations do: "[date time]" + text, at
// INFO on the designer's logger.
class PublishLog
{
public:
    static void line(const QString &text);
    // The text as it stands, at INFO on the same logger.
    static void info(const QString &text);
};

} // namespace Gui
