#pragma once

#include <QByteArray>
#include <QString>

class ServiceEndpoints;

namespace Gui {

// The mail client's configuration: the submission server, always with TLS and the server's
// certificate checked, the login, and the client's own log in its working folder. It holds the
// account's password, so it is written only into a private folder, owner-only.
class MailClientConfig
{
public:
    static QString fileName(); // "msmtpConf.txt"
    // How long the client waits for the server at each step, in seconds.
    static constexpr int TimeoutSeconds = 60;

    // The lines, separated by line feeds, none after the last. Empty when the server or the
    // account is not set, or a setting holds a line break or another control character (it
    // would add lines of its own to the file). A relative CA file is taken in programsFolder.
    static QByteArray text(const ServiceEndpoints &endpoints, const QString &programsFolder);

    // Writes text into folder/fileName(), created owner-only; the path, or empty on failure.
    static QString write(const QString &folder, const QByteArray &text);
};

} // namespace Gui
