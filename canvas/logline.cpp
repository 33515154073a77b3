/*
 * Puts the local time in square brackets before a text and logs it at info level under its own
 * category, without added quotes.
 */
#include "logline.h"

#include <QDateTime>
#include <QLoggingCategory>

namespace Gui {

const QLoggingCategory &pmxLogger()
{
    static const QLoggingCategory category("PmX Logger");
    return category;
}

QString logLineText(const QString &text)
{
    return QLatin1Char('[') + QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"))
           + QLatin1Char(']') + text;
}

void logLine(const QString &text)
{
    qCInfo(pmxLogger).noquote() << logLineText(text);
}

} // namespace Gui
