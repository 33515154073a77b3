#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "smtppeer.h"

// The SMTP peer with the real mail client, the way the mail hand-over uses it.
class TestTestPeers : public QObject
{
    Q_OBJECT

private slots:
    void smtpPeerTakesMailFromMsmtp_data();
    void smtpPeerTakesMailFromMsmtp();
    void smtpPeerRequiresStartTls_data();
    void smtpPeerRequiresStartTls();

private:
    // Runs msmtp with this configuration (owner-only, as msmtp asks of a file with a password)
    // and one message for amiga@pelmora.invalid; its exit code, or -1 when it did not run.
    static int sendWithMsmtp(const QByteArray &config);
};

int TestTestPeers::sendWithMsmtp(const QByteArray &config)
{
    const QString msmtp = QStandardPaths::findExecutable(QStringLiteral("msmtp"));
    QTemporaryDir dir;
    const QString configPath = dir.filePath(QStringLiteral("msmtprc"));
    QFile file(configPath);
    if (msmtp.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
        return -1;
    file.close();
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return -1;

    QProcess process;
    process.setStandardOutputFile(dir.filePath(QStringLiteral("out.txt")));
    process.setStandardErrorFile(dir.filePath(QStringLiteral("err.txt")));
    process.start(msmtp, {QStringLiteral("-C"), configPath, QStringLiteral("amiga@pelmora.invalid")});
    if (!process.waitForStarted(10000))
        return -1;
    process.write("Subject: Mi \xc3\xa1lbum\r\n\r\nMira mi album.\r\n");
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

void TestTestPeers::smtpPeerTakesMailFromMsmtp_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right password") << "clave-de-prueba" << true;
    QTest::newRow("wrong password") << "otra" << false;
}

void TestTestPeers::smtpPeerTakesMailFromMsmtp()
{
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    if (QStandardPaths::findExecutable(QStringLiteral("msmtp")).isEmpty())
        QSKIP("msmtp is not installed");

    SmtpPeer peer;
    peer.addUser(QStringLiteral("envios"), QStringLiteral("clave-de-prueba"));
    QVERIFY2(peer.start(), qPrintable(peer.errorText()));

    const int exitCode = sendWithMsmtp(
        QStringLiteral("host 127.0.0.1\nport %1\ntls off\nauth plain\nuser envios\npassword %2\n"
                       "from album@pelmora.invalid\ntimeout 10\n")
            .arg(peer.port())
            .arg(password)
            .toUtf8());
    QVERIFY(exitCode >= 0);
    QCOMPARE(exitCode == 0, accepted);

    if (!accepted) {
        QVERIFY(peer.messages().isEmpty());
        return;
    }
    QVERIFY(peer.waitForMessages(1));
    const SmtpPeer::Message message = peer.messages().first();
    QCOMPARE(message.user, QStringLiteral("envios"));
    QCOMPARE(message.from, QStringLiteral("album@pelmora.invalid"));
    QCOMPARE(message.recipients, QStringList{QStringLiteral("amiga@pelmora.invalid")});
    QVERIFY(!message.tls);
    QVERIFY(message.data.contains("Mira mi album."));
}

void TestTestPeers::smtpPeerRequiresStartTls_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<bool>("peerCa");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("peer's CA") << true << true << true;
    QTest::newRow("CA that signed nothing") << true << false << false;
    QTest::newRow("no TLS") << false << true << false;
}

void TestTestPeers::smtpPeerRequiresStartTls()
{
    QFETCH(bool, tls);
    QFETCH(bool, peerCa);
    QFETCH(bool, accepted);
    if (QStandardPaths::findExecutable(QStringLiteral("msmtp")).isEmpty())
        QSKIP("msmtp is not installed");

    SmtpPeer peer;
    peer.addUser(QStringLiteral("envios"), QStringLiteral("clave-de-prueba"));
    peer.setTls();
    QVERIFY2(peer.start(), qPrintable(peer.errorText()));
    QVERIFY(QFile::exists(peer.caFile()));

    const int exitCode = sendWithMsmtp(
        QStringLiteral("host 127.0.0.1\nport %1\ntls %2\ntls_certcheck on\ntls_trust_file %3\n"
                       "auth plain\nuser envios\npassword clave-de-prueba\nfrom album@pelmora.invalid\n"
                       "timeout 10\n")
            .arg(peer.port())
            .arg(tls ? QStringLiteral("on") : QStringLiteral("off"))
            .arg(peerCa ? peer.caFile() : peer.otherCaFile())
            .toUtf8());
    QVERIFY(exitCode >= 0);
    QCOMPARE(exitCode == 0, accepted);
    if (!accepted) {
        QVERIFY(peer.messages().isEmpty());
        return;
    }
    QVERIFY(peer.waitForMessages(1));
    const SmtpPeer::Message message = peer.messages().first();
    QVERIFY(message.tls);
    QCOMPARE(message.user, QStringLiteral("envios"));
}

QTEST_GUILESS_MAIN(TestTestPeers)
#include "tst_testpeers.moc"
