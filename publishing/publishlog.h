#pragma once

#include <QString>

namespace Gui {

// The designer's log line form for what the publishing operations do: "[date time]" + text, at
// INFO on the designer's logger.
class PublishLog
{
public:
    static void line(const QString &text);
};

} // namespace Gui
