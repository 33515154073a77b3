/*
 * Checks which hosts, ports, URLs and accounts ServiceEndpoints derives from a deployment file
 * plus PELMORA_ environment variables, in production and in test mode. One ini file is written
 * before the first test and shared by the whole run. A test first puts its variables into the
 * environment, then builds settings and endpoints from that file and compares the answers as
 * strings. The variables are process-wide, so cleanup() takes them out again after each test
 * function and data row. Most tests pair a _data table with a function that fetches its columns,
 * so a new case is usually just a new row.
 */
#include "serviceendpoints.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Turns a server into one comparable string, "" when it is not valid, so a table can express "no
// server" as an empty cell. The port follows the last colon and IPv6 hosts get no brackets here:
// host ::1 with port 18009 becomes "::1:18009".
QString text(const ServiceEndpoints::Server &server)
{
    return server.isValid() ? server.host + ':' + QString::number(server.port) : QString();
}

// Global because a Qt message handler is a plain function pointer and cannot carry a capture. The
// test that installs the handler clears the list first.
QStringList g_messages;

// Stores the message without passing it on, so while this handler is installed nothing reaches the
// test log.
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages.append(message);
}

} // namespace

class TestServiceEndpoints : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void orderAndWebAddresses_data();
    void orderAndWebAddresses();
    void otherServers_data();
    void otherServers();
    void pagesOnTheWebBase_data();
    void pagesOnTheWebBase();
    void styleDownloadPage();
    void accounts();
    void ftpTls_data();
    void ftpTls();
    void modeFollowedWhenAsked();
    void malformedHostNamesOnlyTheKey();
    void parseHost_data();
    void parseHost();

private:
    DeploymentSettings settings() const;
    void setEnvironment(const QStringList &entries);

    // Lives as long as the test object, so the ini file inside stays readable for every test and
    // is deleted at the end of the run.
    QTemporaryDir m_dir;
    QString m_file;
    // Names set through setEnvironment() since the last cleanup; a variable set in another way
    // would leak into the following tests.
    QStringList m_set;
};

void TestServiceEndpoints::initTestCase()
{
    // A failed check in initTestCase() makes Qt Test skip all the test functions, so none of them
    // runs without its settings file.
    QVERIFY(m_dir.isValid());
    m_file = m_dir.filePath("deployment.ini");
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The gaps matter as much as the values. [orderftp] has no host, so the order server has to
    // follow the web host, and no host carries a port, so the ports expected in the tables are the
    // defaults: 80 and 8080 for the web, 18008 and 18009 for orders, 21 for updates, 587 for mail.
    file.write("[web]\nhost=print.example.invalid\ntest_host=test.print.example.invalid\n"
               "[orderftp]\nuser=pelmora\npassword=order-pw\n"
               "[content]\nhost=content.print.example.invalid\n"
               "[software]\nhost=downloads.print.example.invalid\n"
               "[updateftp]\nhost=updates.print.example.invalid\nuser=pelmoraupdates\npassword=update-pw\n"
               "[smtp]\nhost=smtp.print.example.invalid\nuser=mailer\npassword=mail-pw\n"
               "sender=albums@print.example.invalid\n");
    file.close();
    // Variables from the developer's or build machine's shell would override the file and change
    // the results, so they are removed before the first test. The list of names is a copy, which
    // lets the loop unset variables while it runs.
    const QStringList names = QProcessEnvironment::systemEnvironment().keys();
    for (const QString &name : names) {
        if (name.startsWith(QLatin1String("PELMORA_")))
            qunsetenv(name.toLocal8Bit().constData());
    }
}

void TestServiceEndpoints::cleanup()
{
    // Unsetting is enough, with no old value to restore, because initTestCase() has already
    // removed everything with this prefix. Runs after a failed row too, so one failure does not
    // spill into the next.
    for (const QString &name : std::as_const(m_set))
        qunsetenv(name.toLocal8Bit().constData());
    m_set.clear();
}

DeploymentSettings TestServiceEndpoints::settings() const
{
    // Reads the file anew on each call. Tests call setEnvironment() before this, so the overrides
    // are in place by the time the settings are made.
    return DeploymentSettings::fromFile(m_file);
}

void TestServiceEndpoints::setEnvironment(const QStringList &entries)
{
    for (const QString &entry : entries) {
        // Splits at the first '=', so a value may itself contain one. An entry must have an '=';
        // one that ends with it, such as "PELMORA_WEB_HOST=", gives an empty value, which the
        // tables use as "set, but to nothing".
        const int eq = entry.indexOf('=');
        const QString name = entry.left(eq);
        qputenv(name.toLocal8Bit().constData(), entry.mid(eq + 1).toUtf8());
        m_set.append(name);
    }
}

void TestServiceEndpoints::orderAndWebAddresses_data()
{
    QTest::addColumn<bool>("testMode");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("webBase");
    QTest::addColumn<QString>("siteRoot");
    QTest::addColumn<QString>("orderFtp");
    QTest::addColumn<QString>("statusUrl");
    QTest::addColumn<QString>("logUrl");

    // Port 80 is the default for http and does not show in the URLs, while the order server takes
    // the web host with its own port 18008.
    QTest::newRow("production")
        << false << QStringList()
        << "http://print.example.invalid/public" << "http://print.example.invalid"
        << "print.example.invalid:18008"
        << "http://print.example.invalid/public/getstatus/345/"
        << "http://print.example.invalid/public/send_log/";
    // Test mode moves the web base to test_host on 8080 and orders to 18009, but the site root
    // stays on the production host.
    QTest::newRow("test")
        << true << QStringList()
        << "http://test.print.example.invalid:8080/public" << "http://print.example.invalid"
        << "test.print.example.invalid:18009"
        << "http://test.print.example.invalid:8080/public/getstatus/345/"
        << "http://test.print.example.invalid:8080/public/send_log/";
    QTest::newRow("test host with port from the environment")
        << true << QStringList{"PELMORA_WEB_TEST_HOST=127.0.0.1:5123"}
        << "http://127.0.0.1:5123/public" << "http://print.example.invalid"
        << "127.0.0.1:18009"
        << "http://127.0.0.1:5123/public/getstatus/345/"
        << "http://127.0.0.1:5123/public/send_log/";
    // An order host of its own cuts the link to the web host, so 2121 is used here and 8000 stays
    // with the URLs.
    QTest::newRow("production host with port, own order server")
        << false << QStringList{"PELMORA_WEB_HOST=127.0.0.1:8000", "PELMORA_ORDERFTP_HOST=127.0.0.1:2121"}
        << "http://127.0.0.1:8000/public" << "http://127.0.0.1:8000"
        << "127.0.0.1:2121"
        << "http://127.0.0.1:8000/public/getstatus/345/"
        << "http://127.0.0.1:8000/public/send_log/";
    QTest::newRow("own order server without port keeps 18008")
        << false << QStringList{"PELMORA_ORDERFTP_HOST=orders.example.invalid"}
        << "http://print.example.invalid/public" << "http://print.example.invalid"
        << "orders.example.invalid:18008"
        << "http://print.example.invalid/public/getstatus/345/"
        << "http://print.example.invalid/public/send_log/";
    // Test mode has a separate key for the order server. The web addresses are untouched by it.
    QTest::newRow("test order server of its own")
        << true << QStringList{"PELMORA_ORDERFTP_TEST_HOST=127.0.0.1:2122"}
        << "http://test.print.example.invalid:8080/public" << "http://print.example.invalid"
        << "127.0.0.1:2122"
        << "http://test.print.example.invalid:8080/public/getstatus/345/"
        << "http://test.print.example.invalid:8080/public/send_log/";
    // A port equal to the http default must give the same URL as no port at all, so that addresses
    // can be compared as text.
    QTest::newRow("port 80 given is left out")
        << false << QStringList{"PELMORA_WEB_HOST=127.0.0.1:80"}
        << "http://127.0.0.1/public" << "http://127.0.0.1"
        << "127.0.0.1:18008"
        << "http://127.0.0.1/public/getstatus/345/"
        << "http://127.0.0.1/public/send_log/";
    // A URL needs the brackets to tell the address from the port, whereas the server's host field
    // holds the bare ::1.
    QTest::newRow("IPv6 with port")
        << true << QStringList{"PELMORA_WEB_TEST_HOST=[::1]:9000"}
        << "http://[::1]:9000/public" << "http://print.example.invalid"
        << "::1:18009"
        << "http://[::1]:9000/public/getstatus/345/"
        << "http://[::1]:9000/public/send_log/";
    // Set to empty is not the same as unset: the host in the file does not come back, and
    // everything that hangs on it, the order server included, is empty.
    QTest::newRow("host set empty")
        << false << QStringList{"PELMORA_WEB_HOST="}
        << "" << "" << "" << "" << "";
    // 99999 is above 65535, so the test host is dropped whole rather than used with a default
    // port. The site root survives because it comes from the production host.
    QTest::newRow("port out of range")
        << true << QStringList{"PELMORA_WEB_TEST_HOST=127.0.0.1:99999"}
        << "" << "http://print.example.invalid" << "" << "" << "";
    // Only a host with an optional port is accepted. In production mode the base and the site root
    // share this one key, so all five results are empty.
    QTest::newRow("address in place of a host")
        << false << QStringList{"PELMORA_WEB_HOST=http://print.example.invalid/"}
        << "" << "" << "" << "" << "";
}

void TestServiceEndpoints::orderAndWebAddresses()
{
    QFETCH(bool, testMode);
    QFETCH(QStringList, environment);
    QFETCH(QString, webBase);
    QFETCH(QString, siteRoot);
    QFETCH(QString, orderFtp);
    QFETCH(QString, statusUrl);
    QFETCH(QString, logUrl);

    setEnvironment(environment);
    QTest::failOnWarning(QRegularExpression("is not a host name")); // only where expected
    // An ignored message does not count for failOnWarning(), and Qt Test fails the row if it never
    // arrives. One call covers one message, so a second warning for the same key would fail the
    // row as well. The two tags must match the row names above exactly.
    if (QString(QTest::currentDataTag()) == "port out of range"
        || QString(QTest::currentDataTag()) == "address in place of a host")
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("web/.*host is not a host name"));
    const ServiceEndpoints endpoints(settings(), testMode);
    QCOMPARE(endpoints.webBase(), webBase);
    QCOMPARE(endpoints.siteRoot(), siteRoot);
    QCOMPARE(text(endpoints.orderFtpServer()), orderFtp);
    QCOMPARE(endpoints.orderStatusUrl("345"), statusUrl);
    QCOMPARE(endpoints.logUploadUrl(), logUrl);
    // No column holds this value: the log upload has to go to the same host and port as the order
    // status query.
    QCOMPARE(text(endpoints.logUploadServer()), text(endpoints.orderStatusServer()));
}

void TestServiceEndpoints::otherServers_data()
{
    QTest::addColumn<bool>("testMode");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("contentUrl");
    QTest::addColumn<QString>("softwareUrl");
    QTest::addColumn<QString>("updateFtp");
    QTest::addColumn<QString>("smtp");

    const QString content = "http://content.print.example.invalid/update/products/list.xml";
    const QString software = "http://downloads.print.example.invalid/update/versions/pelmora_1.2.zip";
    QTest::newRow("production") << false << QStringList() << content << software
                                << "updates.print.example.invalid:21" << "smtp.print.example.invalid:587";
    // These four servers have no test counterpart, so the expected values equal those of the
    // production row.
    QTest::newRow("test mode changes none of them")
        << true << QStringList() << content << software
        << "updates.print.example.invalid:21" << "smtp.print.example.invalid:587";
    QTest::newRow("all on the local machine")
        << true
        << QStringList{"PELMORA_CONTENT_HOST=127.0.0.1:8181", "PELMORA_SOFTWARE_HOST=127.0.0.1:8282",
                       "PELMORA_UPDATEFTP_HOST=127.0.0.1:2100", "PELMORA_SMTP_HOST=127.0.0.1:2525"}
        << "http://127.0.0.1:8181/update/products/list.xml"
        << "http://127.0.0.1:8282/update/versions/pelmora_1.2.zip"
        << "127.0.0.1:2100" << "127.0.0.1:2525";
    // PELMORA_SOFTWARE_HOST is left out on purpose: its URL still comes from the file while the
    // other three change, which shows that each key is overridden on its own.
    QTest::newRow("hosts without ports keep the defaults")
        << false
        << QStringList{"PELMORA_CONTENT_HOST=127.0.0.1", "PELMORA_UPDATEFTP_HOST=localhost",
                       "PELMORA_SMTP_HOST=127.0.0.1"}
        << "http://127.0.0.1/update/products/list.xml" << software
        << "localhost:21" << "127.0.0.1:587";
    // The variables are set to empty, not removed. Each one hides the host in the file and gives
    // an empty address instead of a URL without a host.
    QTest::newRow("unset") << false
                           << QStringList{"PELMORA_CONTENT_HOST=", "PELMORA_SOFTWARE_HOST=",
                                          "PELMORA_UPDATEFTP_HOST=", "PELMORA_SMTP_HOST="}
                           << "" << "" << "" << "";
}

void TestServiceEndpoints::otherServers()
{
    QFETCH(bool, testMode);
    QFETCH(QStringList, environment);
    QFETCH(QString, contentUrl);
    QFETCH(QString, softwareUrl);
    QFETCH(QString, updateFtp);
    QFETCH(QString, smtp);

    setEnvironment(environment);
    const ServiceEndpoints endpoints(settings(), testMode);
    QCOMPARE(endpoints.contentUrl("products/list.xml"), contentUrl);
    QCOMPARE(endpoints.softwareDownloadUrl("pelmora", "1.2"), softwareUrl);
    QCOMPARE(text(endpoints.updateFtpServer()), updateFtp);
    QCOMPARE(text(endpoints.smtpServer()), smtp);
}

void TestServiceEndpoints::pagesOnTheWebBase_data()
{
    QTest::addColumn<bool>("testMode");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("base");
    QTest::newRow("production") << false << QStringList() << "http://print.example.invalid/public";
    QTest::newRow("test") << true << QStringList() << "http://test.print.example.invalid:8080/public";
    // Without a test host no page may fall back to a made-up or a production address.
    QTest::newRow("test without a test host") << true << QStringList{"PELMORA_WEB_TEST_HOST="} << "";
}

void TestServiceEndpoints::pagesOnTheWebBase()
{
    QFETCH(bool, testMode);
    QFETCH(QStringList, environment);
    QFETCH(QString, base);
    setEnvironment(environment);
    const ServiceEndpoints endpoints(settings(), testMode);
    QCOMPARE(endpoints.webBase(), base);
    // With an empty base the whole address has to be empty; appending the path regardless would
    // expect a bare "/widget/".
    auto page = [&base](const char *path) { return base.isEmpty() ? QString() : base + QLatin1String(path); };
    QCOMPARE(endpoints.widgetUrl(), page("/widget/"));
    QCOMPARE(endpoints.orderPageUrl(), page("/pedido/"));
    QCOMPARE(endpoints.orderCancelUrl(), page("/close/cancel/"));
    QCOMPARE(endpoints.orderCloseUrl(), page("/close/"));
    // Mail pictures and the contact name stay on the production site in both modes.
    QCOMPARE(endpoints.mailLogoUrl(), QStringLiteral("http://print.example.invalid/static/img/emails/logo.png"));
    QCOMPARE(endpoints.mailSideImageUrl(), QStringLiteral("http://print.example.invalid/static/img/emails/bg.gif"));
    // The plain host, without scheme or port, and the production one even when testMode is true.
    QCOMPARE(endpoints.webHostName(), QStringLiteral("print.example.invalid"));
}

void TestServiceEndpoints::styleDownloadPage()
{
    // Built in test mode to show that the style pages stay on the production site.
    const ServiceEndpoints endpoints(settings(), true);
    // Without a style name the result is the site root, with no half-finished page path.
    QCOMPARE(endpoints.styleDownloadUrl(QString()), QStringLiteral("http://print.example.invalid"));
    const QString page = endpoints.styleDownloadUrl("Boda Clasica");
    // The name is put in lower case and its blank stays readable in the string. Parsing the result
    // below shows that it still yields the right host.
    QCOMPARE(page, QStringLiteral("http://print.example.invalid/descargar/gratis-estilo-pelmora-windows-boda clasica"));
    QCOMPARE(QUrl(page).host(), QStringLiteral("print.example.invalid"));
    // A name cannot turn into a query, a fragment or another host.
    const QUrl odd(endpoints.styleDownloadUrl(QString::fromUtf8("Niño?x=1#Top")));
    // path() returns the decoded form, so finding ? and # in it means they were escaped in the
    // address. Unescaped, "?x=1" would have become the query and "#top" the fragment.
    QCOMPARE(odd.path(), QString::fromUtf8("/descargar/gratis-estilo-pelmora-windows-niño?x=1#top"));
    QVERIFY(odd.query().isEmpty());
    QVERIFY(odd.fragment().isEmpty());
}

void TestServiceEndpoints::accounts()
{
    // Overrides just one value of each account, so the checks below also show that the user names
    // and the mail password still come from the file.
    setEnvironment({"PELMORA_ORDERFTP_PASSWORD=from-env", "PELMORA_SMTP_SENDER=test@example.invalid"});
    const ServiceEndpoints endpoints(settings(), false);
    QCOMPARE(endpoints.orderFtpAccount().user, QStringLiteral("pelmora"));
    QCOMPARE(endpoints.orderFtpAccount().password, QStringLiteral("from-env"));
    QCOMPARE(endpoints.updateFtpAccount().user, QStringLiteral("pelmoraupdates"));
    QCOMPARE(endpoints.updateFtpAccount().password, QStringLiteral("update-pw"));
    QCOMPARE(endpoints.smtpAccount().user, QStringLiteral("mailer"));
    QCOMPARE(endpoints.smtpAccount().password, QStringLiteral("mail-pw"));
    QCOMPARE(endpoints.smtpSender(), QStringLiteral("test@example.invalid"));
    // TLS is off unless a deployment asks for it.
    QVERIFY(!endpoints.orderFtpAccount().requireTls);
    // The ini file has no entry for a CA file, and a missing entry reads as an empty path.
    QVERIFY(endpoints.updateFtpAccount().caFile.isEmpty());
}

void TestServiceEndpoints::ftpTls_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("required");
    QTest::newRow("true") << "true" << true;
    QTest::newRow("upper case") << "TRUE" << true;
    QTest::newRow("digit") << "1" << true;
    QTest::newRow("yes") << "yes" << true;
    QTest::newRow("false") << "false" << false;
    // Here the variable exists but is empty, which counts as not required.
    QTest::newRow("empty") << "" << false;
    // Text outside the accepted words does not switch the requirement on.
    QTest::newRow("other text") << "sometimes" << false;
}

void TestServiceEndpoints::ftpTls()
{
    QFETCH(QString, value);
    QFETCH(bool, required);
    // The blanks around the CA path are deliberate: the expected value below has none, so the path
    // must be trimmed. The same TLS value goes to both FTP accounts to show that they read it
    // alike.
    setEnvironment({"PELMORA_ORDERFTP_TLS=" + value, "PELMORA_ORDERFTP_CA_FILE= /etc/pelmora/ca.pem ",
                    "PELMORA_UPDATEFTP_TLS=" + value});
    const ServiceEndpoints endpoints(settings(), false);
    QCOMPARE(endpoints.orderFtpAccount().requireTls, required);
    QCOMPARE(endpoints.orderFtpAccount().caFile, QStringLiteral("/etc/pelmora/ca.pem"));
    QCOMPARE(endpoints.updateFtpAccount().requireTls, required);
}

void TestServiceEndpoints::modeFollowedWhenAsked()
{
    // Asks for addresses before, during and after the switch on one object, so a result kept from
    // the first mode would be noticed.
    ServiceEndpoints endpoints(settings(), false);
    QCOMPARE(text(endpoints.orderFtpServer()), QStringLiteral("print.example.invalid:18008"));
    endpoints.setTestMode(true);
    QVERIFY(endpoints.testMode());
    QCOMPARE(endpoints.webBase(), QStringLiteral("http://test.print.example.invalid:8080/public"));
    QCOMPARE(text(endpoints.orderFtpServer()), QStringLiteral("test.print.example.invalid:18009"));
    QCOMPARE(text(endpoints.orderStatusServer()), QStringLiteral("test.print.example.invalid:8080"));
    endpoints.setTestMode(false);
    QCOMPARE(endpoints.webBase(), QStringLiteral("http://print.example.invalid/public"));
    // The server carries port 80 explicitly, although the URL of the same site leaves it out.
    QCOMPARE(text(endpoints.orderStatusServer()), QStringLiteral("print.example.invalid:80"));
}

void TestServiceEndpoints::malformedHostNamesOnlyTheKey()
{
    // A value like this may hold a password, so the warning has to identify the key without
    // quoting the value.
    setEnvironment({"PELMORA_SMTP_HOST=user:Secret@smtp.example.invalid"});
    g_messages.clear();
    // The handler covers only the reading of the settings and the construction. The single warning
    // must therefore come from there, not from the later call to smtpServer(), and the previous
    // handler is back before the checks.
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    const ServiceEndpoints endpoints(settings(), false);
    qInstallMessageHandler(previous);
    QVERIFY(!endpoints.smtpServer().isValid());
    QCOMPARE(g_messages.size(), 1);
    QVERIFY(g_messages.first().contains("smtp/host"));
    QVERIFY2(!g_messages.first().contains("Secret"), qPrintable(g_messages.first()));
}

void TestServiceEndpoints::parseHost_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("server");

    QTest::newRow("name") << "print.example.invalid" << true << "print.example.invalid:21";
    QTest::newRow("blanks around") << "  Print.Example.Invalid:2100 " << true << "print.example.invalid:2100";
    QTest::newRow("address") << "127.0.0.1:1" << true << "127.0.0.1:1";
    QTest::newRow("highest port") << "h:65535" << true << "h:65535";
    // Several colons without brackets are all part of the address, so the port is the default 21
    // passed by the test.
    QTest::newRow("bare IPv6") << "::1" << true << "::1:21";
    QTest::newRow("bracketed IPv6") << "[::1]" << true << "::1:21";
    // Nothing configured is not an error: the call succeeds, yet the server it leaves is not valid
    // and prints as "".
    QTest::newRow("empty") << "" << true << "";
    // Ports run from 1 to 65535. The rows 1 and 65535 pass, while 0 and 65536 lie just outside.
    QTest::newRow("port zero") << "h:0" << false << "";
    QTest::newRow("port too high") << "h:65536" << false << "";
    // A colon promises a port, so a missing number is refused instead of being filled with the
    // default.
    QTest::newRow("empty port") << "h:" << false << "";
    QTest::newRow("signed port") << "h:+21" << false << "";
    QTest::newRow("port with letters") << "h:21a" << false << "";
    QTest::newRow("no host") << ":21" << false << "";
    QTest::newRow("path") << "h/update" << false << "";
    QTest::newRow("user info") << "a@h" << false << "";
    QTest::newRow("blank inside") << "print example" << false << "";
    QTest::newRow("unclosed bracket") << "[::1:21" << false << "";
    QTest::newRow("junk after bracket") << "[::1]x" << false << "";
}

void TestServiceEndpoints::parseHost()
{
    QFETCH(QString, input);
    QFETCH(bool, ok);
    QFETCH(QString, server);
    // Starts with old content so that the rows expecting "" prove the output is reset on failure
    // and on empty input; left alone it would print "old:1".
    ServiceEndpoints::Server parsed{"old", 1};
    QCOMPARE(ServiceEndpoints::parseHost(input, 21, &parsed), ok);
    QCOMPARE(text(parsed), server);
}

// The test class is declared in this .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestServiceEndpoints)
#include "tst_serviceendpoints.moc"
