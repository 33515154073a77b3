/*
 * Writes messages through one shared logging category; noquote() keeps Qt from wrapping the text
 * in quotes and escaping it.
 */
#include "publishlog.h"

#include <QDateTime>
#include <QLoggingCategory>

namespace Gui {

namespace {
const QLoggingCategory &pmxLogger()
{
    // Built on the first call, then reused for every message.
    static const QLoggingCategory category("PmX Logger");
    return category;
}
} // namespace

void PublishLog::line(const QString &text)
{
    qCInfo(pmxLogger).noquote()
        << QStringLiteral("[") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"))
               + QStringLiteral("]") + text;
}

void PublishLog::info(const QString &text)
{
    qCInfo(pmxLogger).noquote() << text;
}

} // namespace Gui
