/*
 * Sends the messages of one Qt logging category to a log4cxx file and passes the rest to the
 * handler that was installed before. start prepares the file first and installs the handler last;
 * stop takes away the appenders but leaves the handler in place.
 */
#include "designerlog.h"

#include <logline.h>

#include <log4cxx/fileappender.h>
#include <log4cxx/helpers/pool.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/simplelayout.h>

#include <QLoggingCategory>
#include <QtGlobal>

#include <cstring>

namespace DesignerLog {

namespace {

QtMessageHandler previousHandler = nullptr;

void routeMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The names are compared as text, since equal categories need not share one pointer; a message
    // may also come without a category.
    if (context.category && std::strcmp(context.category, Gui::pmxLogger().categoryName()) == 0) {
        // Wide strings: with the appender's UTF-8 encoding the accented texts stay whole.
        const log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger(Gui::pmxLogger().categoryName());
        // Debug messages are written as info, because the root level set in start would drop them.
        if (type == QtInfoMsg || type == QtDebugMsg)
            logger->info(message.toStdWString());
        else
            logger->warn(message.toStdWString());
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

QString fileName()
{
    return QStringLiteral("pelmora.log");
}

void start(const QString &path)
{
    const log4cxx::LoggerPtr root = log4cxx::Logger::getRootLogger();
    // "LEVEL - message"; log4cxx layouts carry no name.
    auto layout = std::make_shared<log4cxx::SimpleLayout>();
    log4cxx::helpers::Pool pool;
    layout->activateOptions(pool);

    auto appender = std::make_shared<log4cxx::FileAppender>();
    appender->setName(LOG4CXX_STR("PmX Appender"));
    appender->setLayout(layout);
    appender->setFile(path.toStdString());
    // Each start empties the file.
    appender->setAppend(false);
    appender->setEncoding(LOG4CXX_STR("UTF-8"));
    appender->setImmediateFlush(true);
    // Opens the file with the options set above, so it has to come after them.
    appender->activateOptions(pool);

    // A second start would otherwise write each line twice.
    root->removeAllAppenders();
    root->addAppender(appender);
    root->setLevel(log4cxx::Level::getInfo());

    QtMessageHandler installed = qInstallMessageHandler(routeMessage);
    // On a second start the handler returned is routeMessage itself; storing it would make it call
    // itself without end.
    if (installed != routeMessage)
        previousHandler = installed;
}

void stop()
{
    log4cxx::Logger::getRootLogger()->removeAllAppenders();
}

} // namespace DesignerLog
