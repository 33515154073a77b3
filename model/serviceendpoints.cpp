/*
 * Turns the deployment settings into the servers, accounts and web addresses that the programs
 * use. The constructor parses every host once, through readServer and parseHost; accounts and the
 * mail sender are looked up again at each call. The web and order servers have a live and a test
 * form, and m_testMode picks one, while the other servers have a single form. A host that is unset
 * or malformed ends as an empty Server, and httpAddress answers an invalid server with an empty
 * string, so callers must expect empty addresses.
 */
#include "serviceendpoints.h"

#include <QUrl>
#include <QtGlobal>

#include <algorithm>

namespace {

// These are built at start-up: a ServiceEndpoints made by a static object of another source file
// could find them still empty.
const QString Web = QStringLiteral("web");
const QString OrderFtp = QStringLiteral("orderftp");
const QString Content = QStringLiteral("content");
const QString Software = QStringLiteral("software");
const QString UpdateFtp = QStringLiteral("updateftp");
const QString Smtp = QStringLiteral("smtp");
const QString Host = QStringLiteral("host");
const QString TestHost = QStringLiteral("test_host");

} // namespace

ServiceEndpoints::ServiceEndpoints(const DeploymentSettings &settings, bool testMode)
    : m_settings(settings)
    , m_testMode(testMode)
{
    // The web servers are read first because the order servers below may copy their hosts.
    m_web = readServer(Web, Host, HttpPort);
    m_testWeb = readServer(Web, TestHost, TestWebPort);
    // The order server is the web host unless a deployment names its own; a port given with
    // the web host belongs to the web site, not to FTP.
    m_orderFtp = readServer(OrderFtp, Host, OrderFtpPort);
    // The raw text is tested, not the parsed server: a malformed order host stays unset instead of
    // falling back to the web host. With the web host "shop:8080" and no order host, orders go to
    // "shop" on OrderFtpPort, not on 8080.
    if (m_settings.value(OrderFtp, Host).trimmed().isEmpty())
        m_orderFtp = Server{m_web.host, m_web.host.isEmpty() ? quint16(0) : OrderFtpPort};
    m_testOrderFtp = readServer(OrderFtp, TestHost, TestOrderFtpPort);
    // The test order server falls back to the test web host only, so without any test host it
    // stays empty and does not become the live one.
    if (m_settings.value(OrderFtp, TestHost).trimmed().isEmpty())
        m_testOrderFtp = Server{m_testWeb.host, m_testWeb.host.isEmpty() ? quint16(0) : TestOrderFtpPort};
    m_content = readServer(Content, Host, HttpPort);
    m_software = readServer(Software, Host, HttpPort);
    m_updateFtp = readServer(UpdateFtp, Host, UpdateFtpPort);
    m_smtp = readServer(Smtp, Host, SmtpPort);
}

// Takes "host", "host:port", "[v6]", "[v6]:port" or a bare IPv6 address. Empty text is a success
// that leaves an empty Server, which lets readServer warn about malformed text only. The result is
// filled in at the very end, so a refusal leaves it empty too.
bool ServiceEndpoints::parseHost(const QString &text, quint16 defaultPort, Server *server)
{
    *server = Server();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return true;

    QString host = trimmed;
    QString portText;
    bool hasPort = false;
    if (trimmed.startsWith(QLatin1Char('['))) {
        const int close = trimmed.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        // "[::1]:2121" gives the host "::1" and the rest ":2121"; after the bracket only a colon
        // with a port may follow.
        host = trimmed.mid(1, close - 1);
        const QString rest = trimmed.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return false;
            portText = rest.mid(1);
            hasPort = true;
        }
    } else if (trimmed.count(QLatin1Char(':')) == 1) {
        // Exactly one colon means a port: "shop:8080" splits into "shop" and "8080". A bare "::1"
        // has two, so it stays whole and gets the default port.
        const int colon = trimmed.indexOf(QLatin1Char(':'));
        host = trimmed.left(colon);
        portText = trimmed.mid(colon + 1);
        hasPort = true;
    }

    quint16 port = defaultPort;
    if (hasPort) {
        bool ok = false;
        const uint value = portText.toUInt(&ok, 10);
        // toUInt alone would also take a sign or blanks, as in "+80", and isDigit alone would take
        // digits of other scripts.
        const bool digitsOnly = !portText.isEmpty()
            && std::all_of(portText.cbegin(), portText.cend(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
        // "shop:" fails here with its empty port text. The upper bound matters for the cast below,
        // where 65536 would wrap to 0.
        if (!ok || !digitsOnly || value == 0 || value > 65535)
            return false;
        port = quint16(value);
    }

    // QUrl serves as the judge of the host name, and the scheme is there just for this check. The
    // name kept is its ASCII form, and an IPv6 address comes back without brackets, which
    // authority adds again.
    QUrl check;
    check.setScheme(QStringLiteral("http"));
    check.setHost(host, QUrl::StrictMode);
    const QString checked = check.host(QUrl::EncodeUnicode);
    if (!check.isValid() || checked.isEmpty())
        return false;
    server->host = checked;
    server->port = port;
    return true;
}

// An IPv6 address needs brackets to keep its own colons apart from the port's. With a default of
// 80, "::1" on 8080 becomes "[::1]:8080", and "shop" on 80 stays "shop".
QString ServiceEndpoints::authority(const Server &server, quint16 defaultPort)
{
    QString text = server.host.contains(QLatin1Char(':'))
        ? QLatin1Char('[') + server.host + QLatin1Char(']')
        : server.host;
    if (server.port != defaultPort)
        text += QLatin1Char(':') + QString::number(server.port);
    return text;
}

ServiceEndpoints::Server ServiceEndpoints::readServer(const QString &group, const QString &key,
                                                      quint16 defaultPort) const
{
    Server server;
    if (!parseHost(m_settings.value(group, key), defaultPort, &server)) {
        // The key, never the value: the file is the place to look it up.
        qWarning("Deployment settings: %s/%s is not a host name with an optional :port; ignored",
                 qUtf8Printable(group), qUtf8Printable(key));
        return Server();
    }
    return server;
}

// After trimming and lower-casing, "true", "1" and "yes" turn requireTls on; other text, or none,
// leaves it off. User and password are taken as written, blanks included.
ServiceEndpoints::Account ServiceEndpoints::readAccount(const QString &group) const
{
    Account account;
    account.user = m_settings.value(group, QStringLiteral("user"));
    account.password = m_settings.value(group, QStringLiteral("password"));
    const QString tls = m_settings.value(group, QStringLiteral("tls")).trimmed().toLower();
    account.requireTls = tls == QLatin1String("true") || tls == QLatin1String("1") || tls == QLatin1String("yes");
    account.caFile = m_settings.value(group, QStringLiteral("ca_file")).trimmed();
    return account;
}

QString ServiceEndpoints::httpAddress(const Server &server, const QString &path) const
{
    if (!server.isValid())
        return QString();
    // The path is appended as it is, so it must be empty or start with "/".
    return QLatin1String("http://") + authority(server, HttpPort) + path;
}

ServiceEndpoints::Server ServiceEndpoints::webServer() const
{
    // Test mode without a test host gives an empty server, not the live one.
    return m_testMode ? m_testWeb : m_web;
}

QString ServiceEndpoints::siteRoot() const
{
    // Stays on the live site in test mode too, as do the host name, the style downloads and the
    // mail pictures.
    return httpAddress(m_web, QString());
}

QString ServiceEndpoints::webBase() const
{
    return httpAddress(webServer(), QStringLiteral("/public"));
}

QString ServiceEndpoints::webHostName() const
{
    return m_web.host;
}

QString ServiceEndpoints::widgetUrl() const
{
    return httpAddress(webServer(), QStringLiteral("/public/widget/"));
}

QString ServiceEndpoints::orderPageUrl() const
{
    return httpAddress(webServer(), QStringLiteral("/public/pedido/"));
}

QString ServiceEndpoints::orderCancelUrl() const
{
    return httpAddress(webServer(), QStringLiteral("/public/close/cancel/"));
}

QString ServiceEndpoints::orderCloseUrl() const
{
    return httpAddress(webServer(), QStringLiteral("/public/close/"));
}

QString ServiceEndpoints::styleDownloadUrl(const QString &styleName) const
{
    const QString root = siteRoot();
    // Without a site there is no address at all; without a style name the link is the bare site
    // root.
    if (root.isEmpty() || styleName.isEmpty())
        return root;
    // The name is a path piece: "?", "#", "/" or "%" in it must not change the address.
    const QByteArray name = QUrl::toPercentEncoding(styleName.toLower(), " ");
    return root + QLatin1String("/descargar/gratis-estilo-pelmora-windows-") + QString::fromLatin1(name);
}

QString ServiceEndpoints::mailLogoUrl() const
{
    return httpAddress(m_web, QStringLiteral("/static/img/emails/logo.png"));
}

QString ServiceEndpoints::mailSideImageUrl() const
{
    return httpAddress(m_web, QStringLiteral("/static/img/emails/bg.gif"));
}

ServiceEndpoints::Server ServiceEndpoints::orderFtpServer() const
{
    return m_testMode ? m_testOrderFtp : m_orderFtp;
}

ServiceEndpoints::Account ServiceEndpoints::orderFtpAccount() const
{
    // Both modes log in with this one account; only the server changes with the mode.
    return readAccount(OrderFtp);
}

ServiceEndpoints::Server ServiceEndpoints::orderStatusServer() const
{
    return webServer();
}

QString ServiceEndpoints::orderStatusUrl(const QString &orderNumber) const
{
    // The host comes from orderStatusServer, so a change there moves the server and the address
    // together.
    return httpAddress(orderStatusServer(),
                       QLatin1String("/public/getstatus/") + orderNumber + QLatin1Char('/'));
}

ServiceEndpoints::Server ServiceEndpoints::logUploadServer() const
{
    return webServer();
}

QString ServiceEndpoints::logUploadUrl() const
{
    return httpAddress(logUploadServer(), QStringLiteral("/public/send_log/"));
}

ServiceEndpoints::Server ServiceEndpoints::contentServer() const
{
    return m_content;
}

QString ServiceEndpoints::contentUrl(const QString &relativePath) const
{
    // relativePath goes without a leading slash, since the prefix already ends in one.
    return httpAddress(m_content, QLatin1String("/update/") + relativePath);
}

ServiceEndpoints::Server ServiceEndpoints::softwareServer() const
{
    return m_software;
}

QString ServiceEndpoints::softwareDownloadBase() const
{
    return httpAddress(m_software, QStringLiteral("/update/versions/"));
}

QString ServiceEndpoints::softwareDownloadUrl(const QString &productKey, const QString &version) const
{
    const QString base = softwareDownloadBase();
    // Stops a bare file name from passing for an address when no software host is set. Otherwise
    // the key "abc" and version "2.1" end in "/update/versions/abc_2.1.zip".
    if (base.isEmpty())
        return base;
    return base + productKey + QLatin1Char('_') + version + QLatin1String(".zip");
}

ServiceEndpoints::Server ServiceEndpoints::updateFtpServer() const
{
    return m_updateFtp;
}

ServiceEndpoints::Account ServiceEndpoints::updateFtpAccount() const
{
    return readAccount(UpdateFtp);
}

ServiceEndpoints::Server ServiceEndpoints::smtpServer() const
{
    return m_smtp;
}

ServiceEndpoints::Account ServiceEndpoints::smtpAccount() const
{
    // Read at each call, so a changed environment variable shows here, while the hosts stay as
    // they were at construction.
    return readAccount(Smtp);
}

QString ServiceEndpoints::smtpSender() const
{
    return m_settings.value(Smtp, QStringLiteral("sender"));
}
