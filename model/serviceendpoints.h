#pragma once

#include "deploymentsettings.h"

#include <QString>

// Every address of the print service, for the designer, Dokari and Velanto, built from the
// deployment settings and the test-mode marker. Settings (group/key, see data/deployment.ini):
//   web/host, web/test_host          production and test web hosts
//   orderftp/host, orderftp/test_host   order FTP hosts; when unset, the web hosts' names
//   orderftp/user, orderftp/password
//   content/host                     content server (catalogue and assets)
//   software/host                    software download server
//   updateftp/host, updateftp/user, updateftp/password
//   smtp/host, smtp/user, smtp/password, smtp/sender, smtp/ca_file
//   orderftp/tls, orderftp/ca_file, updateftp/tls, updateftp/ca_file   optional FTPS
// A host may carry ":port" (IPv6 in brackets: "[::1]:8080"), which replaces the service's
// default port. A host that is missing or malformed gives an invalid server and empty addresses,
// so nothing is sent to a made-up place.
//
// Addresses are built when asked, from the test mode the object holds at that moment.
class ServiceEndpoints
{
public:
    struct Server
    {
        QString host;
        quint16 port = 0;
        bool isValid() const { return !host.isEmpty() && port != 0; }
    };
    struct Account
    {
        QString user;
        QString password;
        // "<group>/tls": the connection must be encrypted, with the server's certificate checked
        // against "<group>/ca_file" when one is given (else the system's trust store).
        bool requireTls = false;
        QString caFile;
    };

    // Default ports.
    static constexpr quint16 HttpPort = 80;
    static constexpr quint16 TestWebPort = 8080;
    static constexpr quint16 OrderFtpPort = 18008;
    static constexpr quint16 TestOrderFtpPort = 18009;
    static constexpr quint16 UpdateFtpPort = 21;
    static constexpr quint16 SmtpPort = 587;

    ServiceEndpoints(const DeploymentSettings &settings, bool testMode);

    bool testMode() const { return m_testMode; }
    void setTestMode(bool on) { m_testMode = on; }

    // Web site. The site root ("http://" + production web host, empty path) is the same in both
    // modes; the web base is the production host + "/public", or the test host on 8080 + "/public".
    QString siteRoot() const;
    QString webBase() const;
    QString webHostName() const; // the production web host's name, shown in texts
    QString widgetUrl() const;      // web base + "/widget/"
    QString orderPageUrl() const;   // web base + "/pedido/"
    QString orderCancelUrl() const; // web base + "/close/cancel/"
    QString orderCloseUrl() const;  // web base + "/close/", followed by customer "_" order
    // Site root + "/descargar/gratis-estilo-pelmora-windows-" + the name in lower case;
    // the site root alone for an empty name.
    QString styleDownloadUrl(const QString &styleName) const;
    QString mailLogoUrl() const;      // site root + "/static/img/emails/logo.png"
    QString mailSideImageUrl() const; // site root + "/static/img/emails/bg.gif"

    // Order upload (Dokari): FTP on the web host, 18008 (test host, 18009), and the order-state
    // endpoint on the web host's HTTP port (test host, 8080).
    Server orderFtpServer() const;
    Account orderFtpAccount() const;
    Server orderStatusServer() const;
    QString orderStatusUrl(const QString &orderNumber) const; // ".../public/getstatus/<n>/"

    // Log upload (Velanto): the host and port of the web base.
    Server logUploadServer() const;
    QString logUploadUrl() const; // ".../public/send_log/"

    // Catalogue and asset mirroring (Dokari), port 80: "/update/" + relative path.
    Server contentServer() const;
    QString contentUrl(const QString &relativePath) const;

    // Program versions (Dokari), port 80: "/update/versions/" + key + "_" + version + ".zip".
    Server softwareServer() const;
    QString softwareDownloadBase() const;
    QString softwareDownloadUrl(const QString &productKey, const QString &version) const;

    // Update check (Velanto), FTP port 21.
    Server updateFtpServer() const;
    Account updateFtpAccount() const;

    // Mail to a friend (designer, through the mail client), submission port 587.
    Server smtpServer() const;
    Account smtpAccount() const;
    QString smtpSender() const;

    // "host" or "host:port"; the port is left out when it is defaultPort. Brackets for IPv6.
    static QString authority(const Server &server, quint16 defaultPort);
    // Reads "host", "host:port" or "[v6]:port". False for a malformed text; an empty text gives
    // an invalid server and true.
    static bool parseHost(const QString &text, quint16 defaultPort, Server *server);

private:
    Server readServer(const QString &group, const QString &key, quint16 defaultPort) const;
    Account readAccount(const QString &group) const;
    QString httpAddress(const Server &server, const QString &path) const;
    Server webServer() const;

    DeploymentSettings m_settings;
    bool m_testMode = false;
    Server m_web;
    Server m_testWeb;
    Server m_orderFtp;
    Server m_testOrderFtp;
    Server m_content;
    Server m_software;
    Server m_updateFtp;
    Server m_smtp;
};
