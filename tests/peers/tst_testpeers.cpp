#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "smtppeer.h"

// The SMTP peer with the real mail client, the way the mail hand-over will use it.
class TestTestPeers : public QObject
{
    Q_OBJECT

private slots:
    void smtpPeerTakesMailFromMsmtp_data();
    void smtpPeerTakesMailFromMsmtp();
};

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
    const QString msmtp = QStandardPaths::findExecutable(QStringLiteral("msmtp"));
    if (msmtp.isEmpty())
        QSKIP("msmtp is not installed");

    SmtpPeer peer;
    peer.addUser(QStringLiteral("envios"), QStringLiteral("clave-de-prueba"));
    QVERIFY2(peer.start(), qPrintable(peer.errorText()));

    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("msmtprc"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("host 127.0.0.1\nport %1\ntls off\nauth plain\nuser envios\npassword %2\n"
                              "from album@pelmora.invalid\ntimeout 10\n")
                   .arg(peer.port())
                   .arg(password)
                   .toUtf8());
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    QProcess process;
    process.setStandardOutputFile(dir.filePath(QStringLiteral("out.txt")));
    process.setStandardErrorFile(dir.filePath(QStringLiteral("err.txt")));
    process.start(msmtp, {QStringLiteral("-C"), config, QStringLiteral("amiga@pelmora.invalid")});
    QVERIFY(process.waitForStarted(10000));
    process.write("Subject: Mi \xc3\xa1lbum\r\n\r\nMira mi album.\r\n");
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode() == 0, accepted);

    if (!accepted) {
        QVERIFY(peer.messages().isEmpty());
        return;
    }
    QVERIFY(peer.waitForMessages(1));
    const SmtpPeer::Message message = peer.messages().first();
    QCOMPARE(message.user, QStringLiteral("envios"));
    QCOMPARE(message.from, QStringLiteral("album@pelmora.invalid"));
    QCOMPARE(message.recipients, QStringList{QStringLiteral("amiga@pelmora.invalid")});
    QVERIFY(message.data.contains("Mira mi album."));
}

QTEST_GUILESS_MAIN(TestTestPeers)
#include "tst_testpeers.moc"
