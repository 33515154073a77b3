/*
 * Checks the text built for the mail client's configuration and the file it is written to. A test
 * starts from a valid host, user and password in PELMORA_SMTP_ environment variables, overrides
 * some of them and builds the text from settings constructed at that moment. A setting that cannot
 * be accepted gives an empty text, not a partial one. Writing is a separate step that takes the
 * finished text and creates a new file.
 */
#include "mailclientconfig.h"
#include "serviceendpoints.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Gui::MailClientConfig;

// The mail client's configuration: its lines, TLS whatever "smtp/tls" says, the deployment's
// CA file, no line a setting could slip in, and a file only its owner can read.
class TestMailClientConfig : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void linesAsShipped_data();
    void linesAsShipped();
    void refusedSettings_data();
    void refusedSettings();
    void fileIsOwnerOnlyAndNew();

private:
    static void setSetting(const char *key, const QString &value)
    {
        qputenv(QByteArray("PELMORA_SMTP_") + key, value.toUtf8());
    }
    // Builds new settings on each call, so variables have to be set beforehand. The folder given
    // here is the base for a relative CA file.
    static QByteArray text()
    {
        return MailClientConfig::text(ServiceEndpoints(DeploymentSettings(), false), QStringLiteral("/opt/pelmora"));
    }
};

void TestMailClientConfig::init()
{
    setSetting("HOST", QStringLiteral("smtp.print.example.invalid"));
    setSetting("USER", QStringLiteral("mailer@print.example.invalid"));
    // The blank and the # must reach the password line as they are, without quotes.
    setSetting("PASSWORD", QStringLiteral("s3cret pass#1"));
}

void TestMailClientConfig::cleanup()
{
    // TLS and CA_FILE are not set by init, so without this a value from one row would still apply
    // in the next.
    for (const char *key : {"HOST", "USER", "PASSWORD", "TLS", "CA_FILE"})
        qunsetenv((QByteArray("PELMORA_SMTP_") + key).constData());
}

void TestMailClientConfig::linesAsShipped_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("tls");
    QTest::addColumn<QString>("caFile");
    QTest::addColumn<QByteArray>("tail");
    // The last line, without a line end after it. It is taken from the constant, so a new timeout
    // does not break the rows.
    const QByteArray timeout = "timeout " + QByteArray::number(MailClientConfig::TimeoutSeconds);
    QTest::newRow("as shipped") << "smtp.print.example.invalid" << "" << "" << timeout;
    QTest::newRow("tls=false keeps TLS on") << "smtp.print.example.invalid" << "false" << "" << timeout;
    QTest::newRow("absolute CA file") << "smtp.print.example.invalid" << "true" << "/etc/pelmora/ca.pem"
                                      << "tls_trust_file /etc/pelmora/ca.pem\n" + timeout;
    // certs/ca.pem is joined to /opt/pelmora, whereas the absolute path above is used unchanged.
    QTest::newRow("relative CA file in the programs' folder")
        << "smtp.print.example.invalid" << "" << "certs/ca.pem" << "tls_trust_file /opt/pelmora/certs/ca.pem\n" + timeout;
}

void TestMailClientConfig::linesAsShipped()
{
    QFETCH(QString, host);
    QFETCH(QString, tls);
    QFETCH(QString, caFile);
    QFETCH(QByteArray, tail);
    setSetting("HOST", host);
    setSetting("TLS", tls);
    setSetting("CA_FILE", caFile);
    const QByteArray expected = "account default\n"
                                "\n"
                                "host smtp.print.example.invalid\n"
                                "port 587\n"
                                "tls on\n"
                                "tls_certcheck on\n"
                                "auth login\n"
                                "user mailer@print.example.invalid\n"
                                "password s3cret pass#1\n"
                                "logfile log\n"
                                "syslog off\n"
                                + tail;
    QCOMPARE(text(), expected);
}

void TestMailClientConfig::refusedSettings_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("no host") << QByteArray("HOST") << "";
    // 99999 lies above 65535, the highest port number.
    QTest::newRow("malformed host") << QByteArray("HOST") << "smtp.example.invalid:99999";
    QTest::newRow("no user") << QByteArray("USER") << "";
    // Copied as it is, this value would add a line of its own that turns TLS off again after the
    // earlier tls on.
    QTest::newRow("line break in the password") << QByteArray("PASSWORD") << "x\ntls off";
    QTest::newRow("carriage return in the user") << QByteArray("USER") << "u\rtls_certcheck off";
    QTest::newRow("line break in the CA file") << QByteArray("CA_FILE") << "/a.pem\ntls off";
}

void TestMailClientConfig::refusedSettings()
{
    QFETCH(QByteArray, key);
    QFETCH(QString, value);
    // The other settings keep their valid values from init, so an empty text can be put down to
    // this one.
    setSetting(key.constData(), value);
    QVERIFY(text().isEmpty());
}

void TestMailClientConfig::fileIsOwnerOnlyAndNew()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray config = text();
    const QString path = MailClientConfig::write(dir.path(), config);
    QCOMPARE(path, dir.filePath(QStringLiteral("msmtpConf.txt")));
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    QVERIFY(permissions.testFlag(QFileDevice::ReadOwner) && permissions.testFlag(QFileDevice::WriteOwner));
    // The flags are tested one by one because Qt may also report separate flags for the current
    // user, which would upset a plain comparison.
    QVERIFY(!(permissions & (QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup
                             | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
                             | QFileDevice::ExeOther)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), config);
    file.close();
    // A file already there (planted, or a link) is never written through.
    QVERIFY(MailClientConfig::write(dir.path(), "other").isEmpty());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), config);
}

QTEST_APPLESS_MAIN(TestMailClientConfig)
#include "tst_mailclientconfig.moc"
