/*
 * Builds the msmtp settings text from the service endpoints and stores it in a new file. Both
 * steps answer with an empty value on failure. The caller has to check the result of text() before
 * calling write(), which would store an empty text as an empty file and return its path.
 */
#include "mailclientconfig.h"

#include "mailmessage.h"
#include "serviceendpoints.h"

#include <QDir>
#include <QFile>

namespace Gui {

QString MailClientConfig::fileName()
{
    return QStringLiteral("msmtpConf.txt");
}

QByteArray MailClientConfig::text(const ServiceEndpoints &endpoints, const QString &programsFolder)
{
    const ServiceEndpoints::Server server = endpoints.smtpServer();
    const ServiceEndpoints::Account account = endpoints.smtpAccount();
    if (!server.isValid() || account.user.isEmpty())
        return {};
    QStringList lines{
        QStringLiteral("account default"),
        QString(),
        QStringLiteral("host ") + server.host,
        QStringLiteral("port ") + QString::number(server.port),
        // Always: an unset "smtp/tls" must not turn encryption off.
        QStringLiteral("tls on"),
        QStringLiteral("tls_certcheck") + QStringLiteral(" on"),
        QStringLiteral("auth login"),
        QStringLiteral("user ") + account.user,
        QStringLiteral("password ") + account.password,
        QStringLiteral("logfile log"),
        QStringLiteral("syslog off"),
    };
    // An absolute CA path passes through absoluteFilePath() unchanged. Without a CA file the line
    // is left out.
    if (!account.caFile.isEmpty())
        lines << QStringLiteral("tls_trust_file ") + QDir(programsFolder).absoluteFilePath(account.caFile);
    lines << QStringLiteral("timeout ") + QString::number(TimeoutSeconds);
    for (const QString &line : std::as_const(lines)) {
        // headerText() turns control characters into spaces, so a difference shows that a setting
        // held one. A host made of "a", a line feed and "b" comes back as "a b", and the whole
        // text is refused.
        if (MailMessage::headerText(line) != line)
            return {};
    }
    return lines.join(QLatin1Char('\n')).toUtf8();
}

QString MailClientConfig::write(const QString &folder, const QByteArray &text)
{
    const QString path = QDir(folder).filePath(fileName());
    QFile file(path);
    // Owner-only from its creation: the password never sits in a file others may read.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return {};
    const bool written = file.write(text) == text.size() && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        // A partial file could hold the password and, as NewOnly refuses an existing file, would
        // also block the next attempt in this folder.
        QFile::remove(path);
        return {};
    }
    return path;
}

} // namespace Gui
