#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "ftppeer.h"
#include "smtppeer.h"
#include "testfiles.h"

// The SMTP peer with the real mail client, the way the mail hand-over uses it; the FTP peer's
// faults as a plain client meets them.
class TestTestPeers : public QObject
{
    Q_OBJECT

private slots:
    void smtpPeerTakesMailFromMsmtp_data();
    void smtpPeerTakesMailFromMsmtp();
    void ftpPeerPlaysItsFaults_data();
    void ftpPeerPlaysItsFaults();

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

namespace {

struct CurlRun
{
    int exitCode = -1;
    QByteArray output;
};

// One curl run against the peer (curl's own arguments after the address); -1 when it did not run.
CurlRun runCurl(const QString &url, const QStringList &arguments)
{
    CurlRun run;
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty())
        return run;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(curl, QStringList{QStringLiteral("-s"), QStringLiteral("--max-time"), QStringLiteral("20")}
                            + arguments + QStringList{url});
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.output = process.readAllStandardOutput();
    return run;
}

QByteArray numberedLines(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += "line " + QByteArray::number(i) + "\n";
    return bytes;
}

} // namespace

void TestTestPeers::ftpPeerPlaysItsFaults_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("verb");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("times");
    QTest::addColumn<QString>("path");
    // What the client does, run four times: "list" the folder "d", "get" the file "d/f.txt",
    // "put" a file "up.txt" of 1 MiB.
    QTest::addColumn<QString>("request");
    // For each of the four runs: whether curl succeeded.
    QTest::addColumn<QList<bool>>("succeeded");
    // What the first failed run brought (a listing's names, a file's bytes, an upload's stored
    // size), or -1 when it brought nothing to count.
    QTest::addColumn<int>("partAmount");

    using F = FtpPeer::Fault;
    const QList<bool> firstFails{false, true, true, true};
    QTest::newRow("dropped listing") << int(F::Drop) << "LIST" << 1 << 1 << "" << "list" << firstFails << -1;
    QTest::newRow("refused upload") << int(F::Refuse) << "STOR" << 1 << 1 << "" << "put" << firstFails << 0;
    QTest::newRow("second login refused")
        << int(F::Refuse) << "PASS" << 2 << 1 << "" << "list" << QList<bool>{true, false, true, true} << -1;
    QTest::newRow("logins refused from the third on")
        << int(F::Refuse) << "PASS" << 3 << 0 << "" << "list" << QList<bool>{true, true, false, false} << -1;
    QTest::newRow("listing aborted part-way") << int(F::Abort) << "LIST" << 1 << 1 << "" << "list" << firstFails << 3;
    QTest::newRow("listing of another folder untouched")
        << int(F::Abort) << "LIST" << 1 << 0 << "/elsewhere" << "list" << QList<bool>{true, true, true, true} << -1;
    QTest::newRow("listing of its folder aborted")
        << int(F::Abort) << "LIST" << 2 << 1 << "/d" << "list" << QList<bool>{true, false, true, true} << 3;
    QTest::newRow("download aborted part-way") << int(F::Abort) << "RETR" << 1 << 1 << "" << "get" << firstFails << 500;
    QTest::newRow("download dropped part-way")
        << int(F::DropMidway) << "RETR" << 1 << 1 << "/d/f.txt" << "get" << firstFails << 500;
    QTest::newRow("upload aborted part-way") << int(F::Abort) << "STOR" << 1 << 1 << "" << "put" << firstFails << -2;
    QTest::newRow("listing dropped part-way") << int(F::DropMidway) << "LIST" << 1 << 1 << "" << "list" << firstFails << 3;
}

void TestTestPeers::ftpPeerPlaysItsFaults()
{
    QFETCH(int, action);
    QFETCH(QString, verb);
    QFETCH(int, first);
    QFETCH(int, times);
    QFETCH(QString, path);
    QFETCH(QString, request);
    QFETCH(QList<bool>, succeeded);
    QFETCH(int, partAmount);
    if (QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty())
        QSKIP("curl is not installed");

    QTemporaryDir home;
    for (const char *name : {"a1", "a2", "a3", "a4", "a5", "a6"})
        QVERIFY(TestFiles::writeFile(home.filePath(QStringLiteral("d/") + QLatin1String(name)), "x"));
    // 1,000 bytes of lines: a part is 500 of them.
    QByteArray file = numberedLines(200).left(1000);
    QCOMPARE(file.size(), 1000);
    QVERIFY(TestFiles::writeFile(home.filePath(QStringLiteral("d/f.txt")), file));
    // Beside the six names the listing holds "f.txt": seven lines, a part is three.
    const QString upload = home.filePath(QStringLiteral("local-up.txt"));
    const QByteArray uploadBytes(1024 * 1024, 'u');
    QVERIFY(TestFiles::writeFile(upload, uploadBytes));
    QDir(home.path()).mkdir(QStringLiteral("elsewhere"));

    FtpPeer peer;
    peer.addUser(QStringLiteral("cliente"), QStringLiteral("secreto"), home.path());
    peer.addFault({verb, FtpPeer::Fault::Action(action), first, times, path});
    QVERIFY2(peer.start(), qPrintable(peer.errorText()));
    const QString base = QStringLiteral("ftp://cliente:secreto@127.0.0.1:%1/").arg(peer.port());

    bool partChecked = false;
    for (int run = 0; run < succeeded.size(); ++run) {
        CurlRun result;
        if (request == QLatin1String("list"))
            result = runCurl(base + QStringLiteral("d/"), {});
        else if (request == QLatin1String("get"))
            result = runCurl(base + QStringLiteral("d/f.txt"), {});
        else
            result = runCurl(base + QStringLiteral("up.txt"), {QStringLiteral("-T"), upload});
        QVERIFY2(result.exitCode >= 0, "curl did not run");
        QVERIFY2((result.exitCode == 0) == succeeded.at(run),
                 qPrintable(QStringLiteral("run %1: curl ended with %2").arg(run).arg(result.exitCode)));
        if (result.exitCode == 0 || partChecked || partAmount == -1)
            continue;
        partChecked = true;
        if (request == QLatin1String("list"))
            QCOMPARE(int(result.output.count('\n')), partAmount);
        else if (request == QLatin1String("get"))
            QCOMPARE(result.output, file.left(partAmount));
        else if (partAmount == 0)
            QVERIFY(!QFile::exists(home.filePath(QStringLiteral("up.txt"))));
        else {
            // What one read brought stays, less than the whole.
            const qint64 stored = QFileInfo(home.filePath(QStringLiteral("up.txt"))).size();
            QVERIFY2(stored < uploadBytes.size(), qPrintable(QString::number(stored)));
        }
    }
}

QTEST_GUILESS_MAIN(TestTestPeers)
#include "tst_testpeers.moc"
