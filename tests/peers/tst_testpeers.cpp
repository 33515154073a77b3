/*
 * Sends one mail through the msmtp program to an SmtpPeer for each data row and checks that it is
 * accepted or refused as the row says. The rows vary the peer's TLS, the client's TLS, the CA the
 * client trusts and the password. The test starts the peer, builds an msmtp configuration from its
 * port and CA path, and compares first the exit code, then what the peer recorded.
 */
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
    // Closing flushes the buffered configuration to disk before msmtp reads it.
    file.close();
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return -1;

    QProcess process;
    // Output goes to files in the temporary folder, so msmtp cannot block on a pipe that is not
    // being read.
    process.setStandardOutputFile(dir.filePath(QStringLiteral("out.txt")));
    process.setStandardErrorFile(dir.filePath(QStringLiteral("err.txt")));
    process.start(msmtp, {QStringLiteral("-C"), configPath, QStringLiteral("amiga@pelmora.invalid")});
    if (!process.waitForStarted(10000))
        return -1;
    process.write("Subject: Mi \xc3\xa1lbum\r\n\r\nMira mi album.\r\n");
    // The end of input tells msmtp that the message is complete; without it msmtp would go on
    // waiting for more.
    process.closeWriteChannel();
    // A timeout or a crash also counts as not having run, so the caller can tell it from a
    // refusal, which is a normal exit with a nonzero code.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

void TestTestPeers::smtpPeerTakesMailFromMsmtp_data()
{
    QTest::addColumn<bool>("peerTls");
    QTest::addColumn<bool>("clientTls");
    QTest::addColumn<bool>("peerCa");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right password") << false << false << true << "clave-de-prueba" << true;
    QTest::newRow("wrong password") << false << false << true << "otra" << false;
    QTest::newRow("STARTTLS, peer's CA") << true << true << true << "clave-de-prueba" << true;
    // The password is right, but the client checks the certificate against a CA that did not sign
    // it and gives up.
    QTest::newRow("STARTTLS, CA that signed nothing") << true << true << false << "clave-de-prueba" << false;
    QTest::newRow("STARTTLS, wrong password") << true << true << true << "otra" << false;
    // With "tls off" the client does not send STARTTLS, which this peer requires before AUTH, so
    // the right password does not help.
    QTest::newRow("TLS peer, client without TLS") << true << false << true << "clave-de-prueba" << false;
}

void TestTestPeers::smtpPeerTakesMailFromMsmtp()
{
    QFETCH(bool, peerTls);
    QFETCH(bool, clientTls);
    QFETCH(bool, peerCa);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    // Skipped here because sendWithMsmtp() would return -1 and the row would fail for a missing
    // program.
    if (QStandardPaths::findExecutable(QStringLiteral("msmtp")).isEmpty())
        QSKIP("msmtp is not installed");

    SmtpPeer peer;
    peer.addUser(QStringLiteral("envios"), QStringLiteral("clave-de-prueba"));
    if (peerTls)
        peer.setTls();
    QVERIFY2(peer.start(), qPrintable(peer.errorText()));
    // The CA file must exist after a start with TLS and must not without it.
    QCOMPARE(QFile::exists(peer.caFile()), peerTls);

    QString tlsLines = QStringLiteral("tls off\n");
    if (clientTls) {
        tlsLines = QStringLiteral("tls on\ntls_certcheck on\ntls_trust_file %1\n")
                       .arg(peerCa ? peer.caFile() : peer.otherCaFile());
    }
    // tlsLines ends with its own newline, so "auth plain" follows %2 directly. The last arg()
    // fills %2 and %3 in one pass, so a percent sign in the CA path is not taken for a marker.
    const int exitCode = sendWithMsmtp(QStringLiteral("host 127.0.0.1\nport %1\n%2auth plain\nuser envios\n"
                                                      "password %3\nfrom album@pelmora.invalid\ntimeout 10\n")
                                           .arg(peer.port())
                                           .arg(tlsLines, password)
                                           .toUtf8());
    // Checked on its own because -1 is also nonzero and would pass as a refusal in the rows that
    // expect one.
    QVERIFY(exitCode >= 0);
    QCOMPARE(exitCode == 0, accepted);

    if (!accepted) {
        QVERIFY(peer.messages().isEmpty());
        return;
    }
    // The peer writes its files in another process, so they are waited for and not assumed to be
    // there when msmtp ends.
    QVERIFY(peer.waitForMessages(1));
    const SmtpPeer::Message message = peer.messages().first();
    QCOMPARE(message.user, QStringLiteral("envios"));
    QCOMPARE(message.from, QStringLiteral("album@pelmora.invalid"));
    QCOMPARE(message.recipients, QStringList{QStringLiteral("amiga@pelmora.invalid")});
    // In the accepted rows client and peer agree on TLS, so peerTls is also what the session must
    // report.
    QCOMPARE(message.tls, peerTls);
    QVERIFY(message.data.contains("Mira mi album."));
}

QTEST_GUILESS_MAIN(TestTestPeers)
#include "tst_testpeers.moc"
