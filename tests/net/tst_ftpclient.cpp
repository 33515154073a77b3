/*
 * Drives FtpClient against FtpPeer, a server that serves a temporary home folder, and checks the
 * order of signals, the bytes transferred and the error texts. Commands are queued and return an
 * id at once; their results arrive as signals while the event loop runs, so tests wait with the
 * QTRY macros and read what a Journal recorded. init prepares an unstarted peer, a test sets the
 * peer's options and then calls startPeer, and cleanup removes everything. Most sessions begin
 * with logIn, whose login handler stays on the client and also serves later reconnections.
 */
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include "ftpclient.h"
#include "ftppeer.h"
#include "nettestsupport.h"

using namespace NetTestSupport;

namespace {

// Everything a client reports, in the order it came.
struct Journal
{
    // State changes, finished commands and list entries as text in one sequence, so that the order
    // between different signals can be checked. Progress is left out.
    QStringList events;
    QList<int> states;
    FinishedList finished;
    QList<FtpUrlInfo> entries;
    // Pairs of bytes done and bytes in total.
    QList<QPair<qint64, qint64>> progress;

    // The lambdas keep the address of this journal, so it must not be copied or moved in place of
    // the attached one. Signals sent before this call are not recorded.
    void attach(FtpClient *client)
    {
        QObject::connect(client, &FtpClient::stateChanged, client, [this](int s) {
            states.append(s);
            events.append(QStringLiteral("state %1").arg(s));
        });
        QObject::connect(client, &FtpClient::commandFinished, client, [this](int id, bool error) {
            finished.append({id, error});
            // The flag is written as 0 or 1: id 7 ending without an error gives "finished 7 0".
            events.append(QStringLiteral("finished %1 %2").arg(id).arg(error));
        });
        QObject::connect(client, &FtpClient::listInfo, client, [this](const FtpUrlInfo &info) {
            entries.append(info);
            events.append(QStringLiteral("entry ") + info.name());
        });
        QObject::connect(client, &FtpClient::dataTransferProgress, client,
                         [this](qint64 done, qint64 total) { progress.append({done, total}); });
    }
    QStringList entryNames() const
    {
        QStringList names;
        for (const FtpUrlInfo &info : entries)
            names.append(info.name());
        return names;
    }
    // The member hides the free function of the same name, so the namespace has to be spelled out
    // or the call would not find it.
    bool hasFinished(int id) const { return NetTestSupport::hasFinished(finished, id); }
    // False also for an id that has not finished, so it says something only once hasFinished is
    // true.
    bool errorOf(int id) const { return NetTestSupport::errorOf(finished, id); }
};

// The seed is fixed, so a failure can be repeated, and a shorter result equals the beginning of a
// longer one.
QByteArray randomBytes(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(20240615);
    // The upper bound is exclusive, which gives the values 0 to 255.
    for (int i = 0; i < size; ++i)
        data[i] = static_cast<char>(generator.bounded(256));
    return data;
}

// The commands a peer received with this verb, under TLS or not.
QStringList verbs(const QStringList &received, const QString &verb)
{
    // Both ends of the pattern are anchored, so "USER" matches "tls USER" and "plain USER" but no
    // longer text. The verb goes into the pattern unescaped and must therefore hold no special
    // characters.
    return received.filter(QRegularExpression(QStringLiteral("^(tls|plain) %1$").arg(verb)));
}

// A sequential device with nothing to read yet, as a socket or a process whose data is still
// on its way; it takes whatever is written.
class WaitingDevice : public QIODevice
{
public:
    // Open from the start, so that a refusal must come from the kind of device and not from its
    // being closed.
    WaitingDevice() { open(QIODevice::ReadWrite); }
    bool isSequential() const override { return true; }

protected:
    // For QIODevice a result of 0 means nothing to read at the moment, while -1 would mean the
    // end. A reader that takes 0 for the end would send an empty file and report success.
    qint64 readData(char *, qint64) override { return 0; }
    qint64 writeData(const char *, qint64 size) override { return size; }
};

} // namespace

// Qt Test calls init before and cleanup after each test function, and again for each data row, so
// faults, listings and stored files never carry over to the next one.
class TestFtpClient : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void peerAllowsOneConnectionPerAddress();
    void connectAndLoginStates();
    void refusedLogin();
    void refusedConnection();
    void unknownHost();
    void binaryPutAndGetAreByteIdentical();
    void transferFailures_data();
    void transferFailures();
    void closedDevicesAreOpenedByTheirCommand();
    void aLostSessionIsToldFromARefusal_data();
    void aLostSessionIsToldFromARefusal();
    void listReportsNamesKindsAndUtcTimes_data();
    void listReportsNamesKindsAndUtcTimes();
    void craftedListingNeverReportsDotEntries();
    void failedCdDropsTheQueue();
    void idleDropIsSeen();
    void closeEndsTheSession();
    void doubleReconnectAfterDropLogsInAndLists();
    void requiredTlsRefusesAPlainServer();
    void tlsSessionTransfersAndLists();
    void requiredTlsChecksTheCertificate_data();
    void requiredTlsChecksTheCertificate();
    void idsUniqueAcrossClients();
    void signalsArriveInNestedModalLoop();

private:
    bool startPeer();
    // Connects and logs in; false when it did not reach LoggedIn.
    bool logIn(FtpClient &client, Journal &journal, const QString &password = QStringLiteral("secreto"));
    // Uploads data from a local file, as the order uploader does, waits for the end and checks what
    // the peer stored.
    void putFromFile(FtpClient &client, Journal &journal, const QByteArray &data, const QString &remoteName);

    // Both are made in init and deleted in cleanup. They are pointers so that each run gets a new
    // folder and a new peer.
    QTemporaryDir *m_home = nullptr;
    FtpPeer *m_peer = nullptr;
};

void TestFtpClient::init()
{
    m_home = new QTemporaryDir;
    QVERIFY(m_home->isValid());
    // Only created here. Starting is left to the test, which may first set faults, listings, a
    // timeout or TLS.
    m_peer = new FtpPeer;
    m_peer->addUser(QStringLiteral("pelmora"), QStringLiteral("secreto"), m_home->path());
    // As many production servers: one control connection per client address.
    m_peer->setConnectionsPerAddress(1);
}

void TestFtpClient::cleanup()
{
    // The peer goes first, because deleting the temporary folder removes the files that it serves.
    delete m_peer;
    m_peer = nullptr;
    delete m_home;
    m_home = nullptr;
}

// The peer's own reason goes out as a warning, since the QVERIFY around the call would show only
// that the result was false.
bool TestFtpClient::startPeer()
{
    if (!m_peer->start()) {
        qWarning("%s", qPrintable(m_peer->errorText()));
        return false;
    }
    return true;
}

// Asks for the connection, logs in from a stateChanged handler once the state is Connected, and
// runs the event loop until LoggedIn, a failed command or the deadline. The handler stays
// connected afterwards: when the client reconnects later, it logs in again without another call. A
// second logIn on the same client would therefore send two logins for each connection.
bool TestFtpClient::logIn(FtpClient &client, Journal &journal, const QString &password)
{
    client.connectToHost(m_peer->host(), m_peer->port());
    QObject::connect(&client, &FtpClient::stateChanged, &client, [&client, password](int s) {
        if (s == FtpClient::Connected)
            client.login(QStringLiteral("pelmora"), password);
    });
    // Attaching after connectToHost misses nothing, because the client emits no signal from inside
    // that call.
    journal.attach(&client);
    QDeadlineTimer deadline(Wait);
    // A loop by hand, because the QTRY macros leave the function with a plain return and cannot be
    // used where a bool is returned.
    while (client.state() != FtpClient::LoggedIn && !deadline.hasExpired()) {
        QTest::qWait(10);
        // A failed connect or login ends the wait at once instead of using up the whole 20
        // seconds. Since the last entry decides, the journal passed in must not already end with a
        // failure.
        if (!journal.finished.isEmpty() && journal.finished.last().second)
            return false;
    }
    return client.state() == FtpClient::LoggedIn;
}

// A failed check in here returns only from this function, so callers have to ask
// QTest::currentTestFailed() before they go on.
void TestFtpClient::putFromFile(FtpClient &client, Journal &journal, const QByteArray &data,
                                const QString &remoteName)
{
    QTemporaryDir local;
    const QString path = local.filePath(QStringLiteral("package.zip"));
    QVERIFY(writeFile(path, data));
    QFile source(path);
    QVERIFY(source.open(QIODevice::ReadOnly));
    // put only queues the command and the file is read later, so source and its folder must live
    // until the wait below is over.
    const int id = client.put(&source, remoteName);
    // Several megabytes may pass, so the limit is longer than Wait.
    QTRY_VERIFY_WITH_TIMEOUT(journal.hasFinished(id), 60000);
    QVERIFY2(!journal.errorOf(id), qPrintable(client.errorString()));
    QVERIFY(fileContents(m_home->filePath(remoteName)) == data);
}

// Tests the peer itself, with raw sockets and no client. Other tests rely on this limit to show
// that a client never holds two control connections at once.
void TestFtpClient::peerAllowsOneConnectionPerAddress()
{
    QVERIFY(startPeer());
    QTcpSocket first;
    first.connectToHost(m_peer->host(), m_peer->port());
    QVERIFY(first.waitForConnected(Wait));
    // A completed TCP connection does not mean that the greeting has arrived, so the line is
    // waited for separately.
    QTRY_VERIFY_WITH_TIMEOUT(first.canReadLine(), Wait);
    QVERIFY(first.readLine().startsWith("220"));
    QTcpSocket second;
    // The first socket is still open here and takes up the one connection allowed for this
    // address.
    second.connectToHost(m_peer->host(), m_peer->port());
    QVERIFY(second.waitForConnected(Wait));
    QTRY_VERIFY_WITH_TIMEOUT(second.canReadLine(), Wait);
    // The refusal is a reply on an accepted connection, which is why waitForConnected succeeds
    // above. In FTP, 220 means ready and 421 means that the service is not available.
    QVERIFY(second.readLine().startsWith("421"));
}

void TestFtpClient::connectAndLoginStates()
{
    QVERIFY(startPeer());
    FtpClient client;
    Journal journal;
    journal.attach(&client);
    // Watches stateChanged only; the absence of finished commands is checked through the journal.
    QSignalSpy anySignal(&client, &FtpClient::stateChanged);

    // The login is queued before the connection exists. It has to wait for Connected, and no event
    // loop runs between the two calls.
    const int connectId = client.connectToHost(m_peer->host(), m_peer->port());
    const int loginId = client.login(QStringLiteral("pelmora"), QStringLiteral("secreto"));
    // Nothing is reported from inside the calls.
    QCOMPARE(anySignal.count(), 0);
    QVERIFY(journal.finished.isEmpty());
    QVERIFY(connectId > 0);
    QVERIFY(loginId > connectId);

    QTRY_VERIFY_WITH_TIMEOUT(journal.hasFinished(loginId), Wait);
    // The whole list is compared, so a repeated or additional state fails the test too.
    QCOMPARE(journal.states, (QList<int>{FtpClient::HostLookup, FtpClient::Connecting, FtpClient::Connected,
                                         FtpClient::LoggedIn}));
    QCOMPARE(journal.finished, (QList<QPair<int, bool>>{{connectId, false}, {loginId, false}}));
    // The connect's end comes after Connected, the login's after LoggedIn.
    QCOMPARE(journal.events.indexOf(QStringLiteral("finished %1 0").arg(connectId)), 3);
    // Three states take places 0 to 2 of the events and the connect's end takes place 3; LoggedIn
    // and then the login's end follow at 4 and 5.
    QCOMPARE(journal.events.last(), QStringLiteral("finished %1 0").arg(loginId));
    QCOMPARE(client.state(), FtpClient::LoggedIn);
}

void TestFtpClient::refusedLogin()
{
    QVERIFY(startPeer());
    FtpClient client;
    Journal journal;
    journal.attach(&client);
    const int connectId = client.connectToHost(m_peer->host(), m_peer->port());
    const int loginId = client.login(QStringLiteral("pelmora"), QStringLiteral("wrong"));
    // Queued behind a login that will fail, to show what becomes of the commands after it.
    const int listId = client.list();

    QTRY_VERIFY_WITH_TIMEOUT(journal.hasFinished(loginId), Wait);
    QVERIFY(!journal.errorOf(connectId));
    QVERIFY(journal.errorOf(loginId));
    QVERIFY2(client.errorString().startsWith(QStringLiteral("Login failed:\n")), qPrintable(client.errorString()));
    // Error texts may reach a user or a log, so the password must not appear in them.
    QVERIFY(!client.errorString().contains(QStringLiteral("wrong")));
    // The session stays connected, not logged in, and the list behind the login is dropped.
    QCOMPARE(client.state(), FtpClient::Connected);
    QVERIFY(!client.hasPendingCommands());
    // That something does not happen can only be seen by giving it time: a list that was wrongly
    // kept would report within this pause.
    QTest::qWait(200);
    QVERIFY(!journal.hasFinished(listId));

    // A second try on the same connection works.
    const int again = client.login(QStringLiteral("pelmora"), QStringLiteral("secreto"));
    QTRY_VERIFY_WITH_TIMEOUT(journal.hasFinished(again), Wait);
    QVERIFY(!journal.errorOf(again));
    QCOMPARE(client.state(), FtpClient::LoggedIn);
}

// The peer made in init is not started at first, so the early part of the test runs without any
// server. The port comes from closedPort, where nothing listens.
void TestFtpClient::refusedConnection()
{
    FtpClient client;
    Journal journal;
    journal.attach(&client);
    const quint16 port = closedPort();
    const int connectId = client.connectToHost(QStringLiteral("127.0.0.1"), port);
    const int loginId = client.login(QStringLiteral("pelmora"), QStringLiteral("secreto"));

    // Both conditions are needed, because the command's end is reported before the state falls to
    // Unconnected.
    QTRY_VERIFY_WITH_TIMEOUT(client.state() == FtpClient::Unconnected && journal.hasFinished(connectId), Wait);
    QVERIFY(journal.errorOf(connectId));
    QCOMPARE(client.error(), FtpClient::ConnectionRefused);
    QCOMPARE(client.errorString(), QStringLiteral("Connection refused to host 127.0.0.1"));
    // Connected never appears, so the queued login had no moment to run.
    QCOMPARE(journal.states, (QList<int>{FtpClient::HostLookup, FtpClient::Connecting, FtpClient::Unconnected}));
    // The failure is reported before the fall to Unconnected; the login is dropped.
    QVERIFY(journal.events.indexOf(QStringLiteral("finished %1 1").arg(connectId))
            < journal.events.indexOf(QStringLiteral("state 0")));
    QTest::qWait(100);
    QVERIFY(!journal.hasFinished(loginId));

    // After state 0 the same client connects again.
    QVERIFY(startPeer());
    // A second journal is needed, because logIn gives up when the last finished command in its
    // journal failed, and the first journal ends with the refused connect.
    Journal second;
    QVERIFY(logIn(client, second));
}

void TestFtpClient::unknownHost()
{
    FtpClient client;
    Journal journal;
    journal.attach(&client);
    // ".invalid" never resolves (RFC 6761), so no real network is touched.
    const int connectId = client.connectToHost(QStringLiteral("pelmora-peer.invalid"), 21);
    QTRY_VERIFY_WITH_TIMEOUT(journal.hasFinished(connectId), Wait);
    QVERIFY(journal.errorOf(connectId));
    QCOMPARE(client.error(), FtpClient::HostNotFound);
    QCOMPARE(client.errorString(), QStringLiteral("Host pelmora-peer.invalid not found"));
    // The state follows the command's end and so has to be waited for. Connecting is missing from
    // the list because there was no address to connect to.
    QTRY_COMPARE_WITH_TIMEOUT(journal.states, (QList<int>{FtpClient::HostLookup, FtpClient::Unconnected}), Wait);
}

void TestFtpClient::binaryPutAndGetAreByteIdentical()
{
    QVERIFY(startPeer());
    FtpClient client;
    Journal journal;
    QVERIFY(logIn(client, journal));

    // Several megabytes with every byte value, CR and LF included: no line-end conversion.
    const QByteArray data = randomBytes(6 * 1024 * 1024 + 17);
    // The size is 6291473 bytes; the odd 17 make it no multiple of the usual block sizes, so the
    // last block is a partial one. The name contains a space to test how paths are passed on.
    putFromFile(client, journal, data, QStringLiteral("12_00000345_a b.zip"));
    // putFromFile can only return from itself. Without this check the test would go on with a file
    // that may never have arrived.
    if (QTest::currentTestFailed())
        return;
    // Upload progress: rising, ending at the whole size.
    QVERIFY(!journal.progress.isEmpty());
    QCOMPARE(journal.progress.last(), (QPair<qint64, qint64>(data.size(), data.size())));
    for (int i = 1; i < journal.progress.size(); ++i)
        QVERIFY(journal.progress.at(i).first >= journal.progress.at(i - 1).first);

    // Cleared before each transfer, or the last pair of the previous one, which has the same size,
    // would satisfy the comparison.
    journal.progress.clear();
    const int putBytes = client.put(data, QStringLiteral("bytes.bin"));
    QTRY_VERIFY_WITH_TIMEOUT(journal.hasFinished(putBytes), 60000);
    QVERIFY(!journal.errorOf(putBytes));
    QCOMPARE(journal.progress.last(), (QPair<qint64, qint64>(data.size(), data.size())));
    QVERIFY(fileContents(m_home->filePath(QStringLiteral("bytes.bin"))) == data);

    journal.progress.clear();
    QTemporaryDir local;
    QFile target(local.filePath(QStringLiteral("back.zip")));
    QVERIFY(target.open(QIODevice::WriteOnly));
    // The device is already open here; closedDevicesAreOpenedByTheirCommand covers files that are
    // not.
    const int getId = client.get(QStringLiteral("12_00000345_a b.zip"), &target);
    QTRY_VERIFY_WITH_TIMEOUT(journal.hasFinished(getId), 60000);
    QVERIFY(!journal.errorOf(getId));
    // Closing writes out what QFile still buffers, so that the comparison reads the whole file
    // from disk.
    target.close();
    QVERIFY(fileContents(target.fileName()) == data);
    QVERIFY(!journal.progress.isEmpty());
    QCOMPARE(journal.progress.last(), (QPair<qint64, qint64>(data.size(), data.size())));

    // Without a device the data waits in the client.
    const int getBuffered = client.get(QStringLiteral("/bytes.bin"));
    // The path is absolute. The account sees its home folder as "/", so this is the copy stored
    // above as bytes.bin.
    QTRY_VERIFY_WITH_TIMEOUT(journal.hasFinished(getBuffered), 60000);
    QVERIFY(!journal.errorOf(getBuffered));
    QVERIFY(client.readAll() == data);
}

void TestFtpClient::transferFailures_data()
{
    // The key that transferFailures turns into a command. An unknown key falls through to the
    // listing of a missing folder, so a new row needs its own branch there.
    QTest::addColumn<QString>("operation");
    // Only the beginning is fixed; the reason that follows it depends on the server or the system.
    QTest::addColumn<QString>("errorStart");
    QTest::newRow("get of a missing file") << "get missing" << "Downloading file failed:\n";
    QTest::newRow("put onto a folder") << "put folder" << "Uploading file failed:\n";
    QTest::newRow("put of a file that cannot be opened") << "put unopenable" << "Uploading file failed:\n";
    QTest::newRow("get into a file that cannot be opened") << "get unopenable" << "Downloading file failed:\n";
    QTest::newRow("get into a target that takes no bytes") << "get unwritable" << "Downloading file failed:\n";
    // Only files and buffers are driven from the transfer thread; a device waiting for data
    // would end the upload early as if it were whole.
    QTest::newRow("put from a device neither file nor buffer") << "put waiting" << "Uploading file failed:\n";
    QTest::newRow("get into a device neither file nor buffer") << "get waiting" << "Downloading file failed:\n";
    // A buffered file takes the bytes and fails only when they reach the full disk.
    QTest::newRow("get onto a full disk") << "get full" << "Downloading file failed:\n";
    QTest::newRow("list of a missing folder") << "list missing" << "Listing directory failed:\n";
}

void TestFtpClient::transferFailures()
{
    QFETCH(QString, operation);
    QFETCH(QString, errorStart);
    // The folder that "put folder" tries to overwrite with a file.
    QVERIFY(QDir(m_home->path()).mkdir(QStringLiteral("carpeta")));
    // At 4096 bytes the file fits into QFile's write buffer, so "get full" meets its error only
    // when the buffer is flushed at the end of the transfer.
    QVERIFY(writeFile(m_home->filePath(QStringLiteral("present.bin")), randomBytes(4096)));
    QVERIFY(startPeer());
    FtpClient client;
    Journal journal;
    QVERIFY(logIn(client, journal));

    // A folder where a file is expected: opening it fails.
    QTemporaryDir local;
    QFile unopenable(local.path());
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly); // a target that takes no bytes
    // A Linux device that opens normally and refuses each write as if no space were left, which
    // makes a full disk without filling one.
    QFile fullDisk(QStringLiteral("/dev/full"));
    WaitingDevice waiting;
    // Only the row that needs the device is skipped on systems without it.
    if (operation == QLatin1String("get full") && !fullDisk.exists())
        QSKIP("no /dev/full here");
    int id = 0;
    if (operation == QLatin1String("get missing"))
        id = client.get(QStringLiteral("missing.bin"), nullptr);
    else if (operation == QLatin1String("put folder"))
        id = client.put(QByteArray("x"), QStringLiteral("carpeta"));
    else if (operation == QLatin1String("put unopenable"))
        id = client.put(&unopenable, QStringLiteral("copy.bin"));
    else if (operation == QLatin1String("get unopenable"))
        id = client.get(QStringLiteral("present.bin"), &unopenable);
    else if (operation == QLatin1String("get unwritable"))
        id = client.get(QStringLiteral("present.bin"), &readOnly);
    else if (operation == QLatin1String("put waiting"))
        id = client.put(&waiting, QStringLiteral("copy.bin"));
    else if (operation == QLatin1String("get waiting"))
        id = client.get(QStringLiteral("present.bin"), &waiting);
    else if (operation == QLatin1String("get full"))
        id = client.get(QStringLiteral("present.bin"), &fullDisk);
    else
        id = client.list(QStringLiteral("nowhere"));
    QTRY_VERIFY_WITH_TIMEOUT(journal.hasFinished(id), Wait);
    QVERIFY(journal.errorOf(id));
    QVERIFY2(client.errorString().startsWith(errorStart), qPrintable(client.errorString()));
    // A reason has to follow the fixed beginning, or the message would tell the user nothing.
    QVERIFY(client.errorString().size() > errorStart.size());
    // copy.bin is the target of both uploads whose source is unusable. The source has to be
    // rejected before the server creates an empty file under that name.
    QVERIFY(!QFile::exists(m_home->filePath(QStringLiteral("copy.bin"))));
    // The session survives the failure, and the next command starts with a clean error.
    QCOMPARE(client.state(), FtpClient::LoggedIn);
    // The default folder can be listed, so a failure here would mean that the earlier error had
    // damaged the session or its queue.
    const int listId = client.list();
    QTRY_VERIFY_WITH_TIMEOUT(journal.hasFinished(listId), Wait);
    QVERIFY(!journal.errorOf(listId));
    QCOMPARE(client.error(), FtpClient::NoError);
    // The text errorString gives when there is no error.
    QCOMPARE(client.errorString(), QStringLiteral("Unknown error"));
}

void TestFtpClient::aLostSessionIsToldFromARefusal_data()
{
    QTest::addColumn<QString>("verb");
    // Carried as an int and cast back in the test, so the enum needs no meta type declaration to
    // fit in a column.
    QTest::addColumn<int>("action"); // an FtpPeer::Fault::Action
    QTest::addColumn<bool>("lost");
    QTest::newRow("STOR refused") << "STOR" << int(FtpPeer::Fault::Refuse) << false;
    // A transfer that breaks off while the control connection lives is no lost session. The caller
    // may go on with the same login.
    QTest::newRow("STOR aborted, the session stays") << "STOR" << int(FtpPeer::Fault::Abort) << false;
    QTest::newRow("STOR dropped") << "STOR" << int(FtpPeer::Fault::Drop) << true;
    QTest::newRow("STOR dropped part-way") << "STOR" << int(FtpPeer::Fault::DropMidway) << true;
    QTest::newRow("login refused") << "PASS" << int(FtpPeer::Fault::Refuse) << false;
    QTest::newRow("login dropped") << "PASS" << int(FtpPeer::Fault::Drop) << true;
}

// An upload or login can fail because the server said no or because the connection is gone, and
// commandFinished reports both as an error. connectionLost must tell them apart, and Unconnected
// must follow in the second case only.
void TestFtpClient::aLostSessionIsToldFromARefusal()
{
    QFETCH(QString, verb);
    QFETCH(int, action);
    QFETCH(bool, lost);
    FtpPeer::Fault fault;
    fault.verb = verb;
    fault.action = static_cast<FtpPeer::Fault::Action>(action);
    m_peer->addFault(fault);
    QVERIFY(startPeer());
    FtpClient client;
    Journal journal;
    int id = 0;
    // logIn cannot be used for this verb: it waits for LoggedIn, which the fault prevents, and it
    // does not hand out the login's id.
    if (verb == QLatin1String("PASS")) {
        journal.attach(&client);
        client.connectToHost(m_peer->host(), m_peer->port());
        id = client.login(QStringLiteral("pelmora"), QStringLiteral("secreto"));
    } else {
        QVERIFY(logIn(client, journal));
        // 256 KiB, so that a connection dropped part-way still has data on its way.
        id = client.put(randomBytes(256 * 1024), QStringLiteral("package.zip"));
    }
    // Removes the states of the login phase. For PASS there is nothing to remove yet, because the
    // event loop has not run since the calls.
    journal.states.clear();
    QTRY_VERIFY_WITH_TIMEOUT(journal.hasFinished(id), Wait);
    QVERIFY(journal.errorOf(id));
    // Told at the command's end, before the state follows.
    QCOMPARE(client.connectionLost(), lost);
    // The pause serves both outcomes: a lost session has time to reach Unconnected, and a living
    // one has time to show that it does not.
    QTest::qWait(200);
    QCOMPARE(journal.states.contains(FtpClient::Unconnected), lost);
}

void TestFtpClient::closedDevicesAreOpenedByTheirCommand()
{
    QVERIFY(startPeer());
    FtpClient client;
    // A client that has done nothing gives the same text as one whose last command succeeded.
    QCOMPARE(client.errorString(), QStringLiteral("Unknown error"));
    Journal journal;
    QVERIFY(logIn(client, journal));

    // As the order uploader and the update download hand them over: files not yet open.
    const QByteArray data = randomBytes(300 * 1024);
    QTemporaryDir local;
    QFile package(local.filePath(QStringLiteral("12_00000345.zip")));
    // Writes through the name only; package itself stays closed, which is the condition under
    // test.
    QVERIFY(writeFile(package.fileName(), data));
    // The upload and the download of the same file are queued together. The download can only
    // succeed because commands run one after another in the order asked for.
    const int putId = client.put(&package, QStringLiteral("12_00000345.zip"), FtpClient::Binary);
    QFile target(local.filePath(QStringLiteral("back.zip")));
    // The target already has content, so a download that appended to it would fail the comparison
    // below.
    QVERIFY(writeFile(target.fileName(), QByteArray("old contents, longer than nothing")));
    const int getId = client.get(QStringLiteral("12_00000345.zip"), &target, FtpClient::Binary);
    // Waiting for the last command is enough, since the queue reaches it after the upload has
    // ended.
    QTRY_VERIFY_WITH_TIMEOUT(journal.hasFinished(getId), 60000);
    QVERIFY2(!journal.errorOf(putId) && !journal.errorOf(getId), qPrintable(client.errorString()));
    QVERIFY(fileContents(m_home->filePath(QStringLiteral("12_00000345.zip"))) == data);
    target.close();
    QVERIFY(fileContents(target.fileName()) == data);

    // A buffer serves as a file does.
    QBuffer source;
    // Neither buffer is opened here; the commands have to do it, as they do for the files.
    source.setData(data.left(1000));
    QBuffer back;
    const int putBuffer = client.put(&source, QStringLiteral("from-buffer.bin"));
    const int getBuffer = client.get(QStringLiteral("from-buffer.bin"), &back);
    QTRY_VERIFY_WITH_TIMEOUT(journal.hasFinished(getBuffer), Wait);
    QVERIFY2(!journal.errorOf(putBuffer) && !journal.errorOf(getBuffer), qPrintable(client.errorString()));
    QVERIFY(back.data() == data.left(1000));
}

void TestFtpClient::listReportsNamesKindsAndUtcTimes_data()
{
    QTest::addColumn<bool>("mlsd");
    QTest::newRow("MLSD") << true;
    QTest::newRow("LIST") << false;
}

// Two listing forms, one result: names, kinds and sizes must be the same for MLSD and LIST, and
// only the precision of the times may differ.
void TestFtpClient::listReportsNamesKindsAndUtcTimes()
{
    QFETCH(bool, mlsd);
    // Two spaces in a row, which a parser that splits a LIST line at blanks and joins the pieces
    // again would reduce to one.
    const QString spaced = QStringLiteral("foto de  boda.jpg");
    // These letters take two bytes in UTF-8 and the euro sign takes three, so decoding as Latin-1
    // would change the name.
    const QString accented = QString::fromUtf8("Ñandú ü €.pdf");
    const QString folder = QString::fromUtf8("carpeta con ñ");
    QDir home(m_home->path());
    QVERIFY(home.mkdir(folder));
    const QDateTime old(QDate(2021, 3, 4), QTime(5, 6, 7), QTimeZone::utc());
    // Three days back is recent enough for a LIST line to carry the time of day, while the file
    // from 2021 gets the year instead.
    const QDateTime recent = QDateTime::currentDateTimeUtc().addDays(-3);
    QVERIFY(writeFile(home.filePath(spaced), QByteArray(1000, 'x')));
    QVERIFY(writeFile(home.filePath(accented), QByteArray(2000, 'x')));
    // The times are set after the content is written, because writing would move them to the
    // present.
    QVERIFY(FtpPeer::setModificationTime(home.filePath(spaced), old));
    QVERIFY(FtpPeer::setModificationTime(home.filePath(accented), recent));
    QVERIFY(writeFile(home.filePath(folder + QStringLiteral("/dentro.txt")), "abc"));

    // Without the offer the client has to fall back to LIST.
    m_peer->setMlsdOffered(mlsd);
    QVERIFY(startPeer());
    FtpClient client;
    Journal journal;
    QVERIFY(logIn(client, journal));
    const int listId = client.list();
    QTRY_VERIFY_WITH_TIMEOUT(journal.hasFinished(listId), Wait);
    QVERIFY(!journal.errorOf(listId));
    // Every entry comes before the list's end.
    QCOMPARE(journal.events.last(), QStringLiteral("finished %1 0").arg(listId));

    QCOMPARE(journal.entries.size(), 3);
    // Keyed by name, so the checks do not depend on the order in which the server lists its files.
    QMap<QString, FtpUrlInfo> byName;
    for (const FtpUrlInfo &info : std::as_const(journal.entries))
        byName.insert(info.name(), info);
    // QMap sorts by code unit: c (63 hex) comes before f (66), and Ñ (D1) comes last. This also
    // shows that no name was altered on its way.
    QCOMPARE(byName.keys(), (QStringList{folder, spaced, accented}));

    const FtpUrlInfo a = byName.value(spaced);
    QVERIFY(a.isFile() && !a.isDir());
    QCOMPARE(a.size(), 1000);
    QCOMPARE(a.lastModified().timeSpec(), Qt::UTC);
    const FtpUrlInfo b = byName.value(accented);
    QVERIFY(b.isFile());
    QCOMPARE(b.size(), 2000);
    QVERIFY(byName.value(folder).isDir());
    if (mlsd) {
        QCOMPARE(a.lastModified(), old);
        // MLSD times are given here in whole seconds, so the milliseconds are removed from the
        // expected value: 12:34:56.789 becomes 12:34:56.
        QCOMPARE(b.lastModified(), recent.addMSecs(-recent.time().msec()));
    } else {
        // LIST gives the day for old files and the minute for recent ones.
        QCOMPARE(a.lastModified(), QDateTime(old.date(), QTime(0, 0), QTimeZone::utc()));
        // The seconds are lost as well: 12:34:56 is expected as 12:34:00.
        const QDateTime minute(recent.date(), QTime(recent.time().hour(), recent.time().minute()), QTimeZone::utc());
        QCOMPARE(b.lastModified(), minute);
    }

    // A folder with non-ASCII letters, listed by its path and entered with cd.
    journal.entries.clear();
    // Given relative to the starting folder, and run before cd changes it; after the cd the same
    // path would point one level too deep.
    const int innerList = client.list(folder);
    const int cdId = client.cd(folder);
    const int here = client.list();
    QTRY_VERIFY_WITH_TIMEOUT(journal.hasFinished(here), Wait);
    QVERIFY(!journal.errorOf(innerList) && !journal.errorOf(cdId) && !journal.errorOf(here));
    // The folder holds one file, and it is reported once for each of the two listings.
    QCOMPARE(journal.entries.size(), 2);
    QCOMPARE(journal.entries.at(0).name(), QStringLiteral("dentro.txt"));
    QCOMPARE(journal.entries.at(1).name(), QStringLiteral("dentro.txt"));
    QCOMPARE(journal.entries.at(1).size(), 3);
}

void TestFtpClient::craftedListingNeverReportsDotEntries()
{
    // The first list answers LIST and the second answers MLSD, so the result must hold for
    // whichever the client asks for. The cdir entry is named "/", so a filter looking only for dot
    // names would let it through; it has to be recognised by its type. The link in the LIST form
    // must not be reported either.
    m_peer->setListing(QStringLiteral("/"),
                       {QStringLiteral("drwxr-xr-x 2 o g 4096 Jan 01  2020 ."),
                        QStringLiteral("drwxr-xr-x 2 o g 4096 Jan 01  2020 .."),
                        QStringLiteral("lrwxrwxrwx 1 o g 4 Jan 01  2020 enlace -> ../fuera"),
                        QStringLiteral("-rw-r--r-- 1 o g 7 Jan 01  2020 ../escape.exe")},
                       {QStringLiteral("type=cdir;modify=20200101000000; /"),
                        QStringLiteral("type=pdir;modify=20200101000000; .."),
                        QStringLiteral("type=dir;modify=20200101000000; ."),
                        QStringLiteral("type=file;size=7;modify=20200101000000; ../escape.exe")});
    QVERIFY(startPeer());
    FtpClient client;
    Journal journal;
    QVERIFY(logIn(client, journal));
    const int listId = client.list();
    QTRY_VERIFY_WITH_TIMEOUT(journal.hasFinished(listId), Wait);
    QVERIFY(!journal.errorOf(listId));
    // Names are reported as the server sent them (callers vet them); "." and ".." never.
    QCOMPARE(journal.entryNames(), QStringList{QStringLiteral("../escape.exe")});
}

void TestFtpClient::failedCdDropsTheQueue()
{
    QVERIFY(QDir(m_home->path()).mkpath(QStringLiteral("sub/inner")));
    QVERIFY(startPeer());
    FtpClient client;
    Journal journal;
    QVERIFY(logIn(client, journal));
    // done marks the end of the whole queue, whereas commandFinished marks the end of a single
    // command.
    QSignalSpy doneSpy(&client, &FtpClient::done);

    // The two commands behind it assume the new folder. Run after a failed change they would act
    // on the wrong one, which is why the client must drop them.
    const int badCd = client.cd(QStringLiteral("no such folder"));
    const int listId = client.list();
    const int getId = client.get(QStringLiteral("x"));
    // True with certainty, because no event has been handled since the commands were queued.
    QVERIFY(client.hasPendingCommands());
    QTRY_VERIFY_WITH_TIMEOUT(journal.hasFinished(badCd), Wait);
    QVERIFY(journal.errorOf(badCd));
    QVERIFY2(client.errorString().startsWith(QStringLiteral("Changing directory failed:\n")),
             qPrintable(client.errorString()));
    QVERIFY(!client.hasPendingCommands());
    // One signal for the whole queue and none for the dropped commands; its argument says that the
    // queue ended with an error.
    QTRY_COMPARE_WITH_TIMEOUT(doneSpy.count(), 1, Wait);
    QCOMPARE(doneSpy.first().first().toBool(), true);
    // Time for a dropped command to report, if it had been kept after all.
    QTest::qWait(200);
    QVERIFY(!journal.hasFinished(listId));
    QVERIFY(!journal.hasFinished(getId));
    QVERIFY(journal.entries.isEmpty());
    QCOMPARE(client.state(), FtpClient::LoggedIn);

    // The folder stays where it was; relative and absolute changes work afterwards.
    const int cdSub = client.cd(QStringLiteral("sub"));
    // Relative to sub, so it works only if the change before it took effect. The way is sub,
    // sub/inner and back to sub, where the first list finds inner; from "/" the second list finds
    // sub.
    const int cdInner = client.cd(QStringLiteral("inner"));
    const int cdUp = client.cd(QStringLiteral(".."));
    const int listSub = client.list();
    const int cdRoot = client.cd(QStringLiteral("/"));
    const int listRoot = client.list();
    QTRY_VERIFY_WITH_TIMEOUT(journal.hasFinished(listRoot), Wait);
    for (int id : {cdSub, cdInner, cdUp, listSub, cdRoot, listRoot})
        QVERIFY(!journal.errorOf(id));
    QCOMPARE(journal.entryNames(), (QStringList{QStringLiteral("inner"), QStringLiteral("sub")}));
}

void TestFtpClient::idleDropIsSeen()
{
    // The shortest timeout, since this test only waits for the server to give up.
    m_peer->setIdleTimeout(1);
    QVERIFY(startPeer());
    FtpClient client;
    Journal journal;
    QVERIFY(logIn(client, journal));
    // The login's states are removed, so that the list below holds only what the drop brings.
    journal.states.clear();
    // No command runs: the server's close of the idle session alone brings state 0.
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), FtpClient::Unconnected, Wait);
    // Closing is absent: that state belongs to a close the client asked for.
    QCOMPARE(journal.states, QList<int>{FtpClient::Unconnected});

    // A command asked for now fails at once instead of logging in again behind the caller's back.
    const int listId = client.list();
    // The command still gets a proper end with an error, so a caller waiting for its id does not
    // hang.
    QTRY_VERIFY_WITH_TIMEOUT(journal.hasFinished(listId), Wait);
    QVERIFY(journal.errorOf(listId));
    QCOMPARE(client.error(), FtpClient::NotConnected);

    // And the client connects again after state 0.
    journal.states.clear();
    const int again = client.connectToHost(m_peer->host(), m_peer->port());
    // Nothing here asks for a login. The handler left behind by logIn sends it when Connected
    // comes, and a failed connect ends the wait early.
    QTRY_VERIFY_WITH_TIMEOUT(client.state() == FtpClient::LoggedIn || journal.errorOf(again), Wait);
    QVERIFY(!journal.errorOf(again));
}

void TestFtpClient::doubleReconnectAfterDropLogsInAndLists()
{
    // The only entry in the home folder, so that one name is enough to recognise the listing.
    QVERIFY(QDir(m_home->path()).mkdir(QStringLiteral("styles")));
    // Long enough that the commands after the reconnection never leave the session idle so long.
    m_peer->setIdleTimeout(2);
    QVERIFY(startPeer());
    FtpClient client;
    Journal journal;
    QVERIFY(logIn(client, journal));
    journal.entries.clear();
    // The update check's handlers: every state 0 asks for the connection twice; Connected
    // logs in (logIn's handler); LoggedIn changes to "/" and lists the current folder.
    int drops = 0;
    int listId = 0;
    // Connected after logIn's handler, which therefore acts first on each state change.
    connect(&client, &FtpClient::stateChanged, this, [&](int s) {
        // The counter goes up only when the state is Unconnected, because && stops before it
        // otherwise. Only the first drop reconnects; a later one would find the counter above 0.
        if (s == FtpClient::Unconnected && drops++ == 0) {
            client.connectToHost(m_peer->host(), m_peer->port());
            // The second request comes while the first is still unfinished. The peer takes one
            // connection per address, so a client that opened both side by side would be turned
            // away with a 421.
            client.connectToHost(m_peer->host(), m_peer->port());
        } else if (s == FtpClient::LoggedIn && listId == 0) {
            // Runs once, thanks to the check on listId, even if the doubled request should lead to
            // LoggedIn twice. The cd makes sure that the listing starts from the top.
            client.cd(QStringLiteral("/"));
            listId = client.list();
        }
    });
    // listId is set by the handler long after this wait begins, so it is part of the condition.
    QTRY_VERIFY_WITH_TIMEOUT(listId != 0 && journal.hasFinished(listId), Wait);
    QVERIFY2(!journal.errorOf(listId), qPrintable(client.errorString()));
    QCOMPARE(journal.entries.size(), 1);
    QCOMPARE(journal.entries.first().name(), QStringLiteral("styles"));
    QVERIFY(journal.entries.first().isDir());
}

void TestFtpClient::closeEndsTheSession()
{
    QVERIFY(startPeer());
    FtpClient client;
    Journal journal;
    QVERIFY(logIn(client, journal));
    journal.states.clear();
    const int closeId = client.close();
    QTRY_VERIFY_WITH_TIMEOUT(journal.hasFinished(closeId), Wait);
    QVERIFY(!journal.errorOf(closeId));
    // Compared without further waiting, so Unconnected has to come before the close command's end.
    // A refused connect has the opposite order.
    QCOMPARE(journal.states, (QList<int>{FtpClient::Closing, FtpClient::Unconnected}));
}

void TestFtpClient::requiredTlsRefusesAPlainServer()
{
    QVERIFY(startPeer());
    FtpClient client;
    // Set before the login is queued, because the mode is taken when the login is asked for.
    client.setTlsMode(FtpClient::RequireTls);
    Journal journal;
    journal.attach(&client);
    client.connectToHost(m_peer->host(), m_peer->port());
    const int loginId = client.login(QStringLiteral("pelmora"), QStringLiteral("secreto"));
    // The login was asked for under the requirement; dropping it now binds later logins only.
    client.setTlsMode(FtpClient::NoTls);
    QTRY_VERIFY_WITH_TIMEOUT(journal.hasFinished(loginId), Wait);
    // The server offers no TLS, so the login is not tried in the clear.
    QVERIFY(journal.errorOf(loginId));
    QVERIFY2(client.errorString().startsWith(QStringLiteral("Login failed:\n")), qPrintable(client.errorString()));
    QVERIFY(client.state() != FtpClient::LoggedIn);
    const QStringList received = m_peer->commandsReceived();
    // TLS was asked for at least once, so the login failed on the server's answer and not before
    // any attempt was made.
    QVERIFY2(verbs(received, QStringLiteral("AUTH")).size() >= 1, qPrintable(received.join(u',')));
    // Even the user name counts: not only the password has to stay off a plain connection.
    QVERIFY2(verbs(received, QStringLiteral("USER")).isEmpty(), qPrintable(received.join(u',')));
    QVERIFY2(verbs(received, QStringLiteral("PASS")).isEmpty(), qPrintable(received.join(u',')));
}

void TestFtpClient::tlsSessionTransfersAndLists()
{
    m_peer->setTls();
    QVERIFY(startPeer());
    FtpClient client;
    client.setTlsMode(FtpClient::RequireTls);
    // The peer's certificate is issued by its own CA, which the system does not know, so the
    // client has to be told to accept it.
    client.setCaCertificatesFile(m_peer->caFile());
    Journal journal;
    QVERIFY2(logIn(client, journal), qPrintable(client.errorString()));

    // The peer refuses plain data connections, so each transfer below runs under TLS too.
    const QByteArray data = randomBytes(2 * 1024 * 1024 + 3);
    // The size is 2097155 bytes, enough for many TLS records with a partial one at the end.
    putFromFile(client, journal, data, QStringLiteral("12_00000345.zip"));
    if (QTest::currentTestFailed())
        return;

    const int listId = client.list();
    QTRY_VERIFY_WITH_TIMEOUT(journal.hasFinished(listId), Wait);
    QVERIFY2(!journal.errorOf(listId), qPrintable(client.errorString()));
    QCOMPARE(journal.entries.size(), 1);
    QCOMPARE(journal.entries.first().name(), QStringLiteral("12_00000345.zip"));
    QCOMPARE(journal.entries.first().size(), qint64(data.size()));

    const int getId = client.get(QStringLiteral("12_00000345.zip"));
    QTRY_VERIFY_WITH_TIMEOUT(journal.hasFinished(getId), 60000);
    QVERIFY2(!journal.errorOf(getId), qPrintable(client.errorString()));
    QVERIFY(client.readAll() == data);
    QCOMPARE(client.state(), FtpClient::LoggedIn);

    // The account crossed only inside TLS, and the data connections were asked to be private.
    const QStringList received = m_peer->commandsReceived();
    // Comparing with a list of one entry shows two things: the command was sent under TLS, and it
    // was not sent a second time in the clear.
    QCOMPARE(verbs(received, QStringLiteral("USER")), QStringList{QStringLiteral("tls USER")});
    QCOMPARE(verbs(received, QStringLiteral("PASS")), QStringList{QStringLiteral("tls PASS")});
    QVERIFY2(received.contains(QStringLiteral("tls PROT")), qPrintable(received.join(u',')));
}

// Each row combines the names in the peer's certificate, the host the client connects to and the
// CA it is given. Only a known CA together with a matching name may be accepted.
void TestFtpClient::requiredTlsChecksTheCertificate_data()
{
    QTest::addColumn<QStringList>("certificateNames");
    QTest::addColumn<QString>("host");
    // "peer", "other" (a CA of the same name, another key), "none" (the system's), "missing".
    QTest::addColumn<QString>("trust");
    QTest::addColumn<bool>("accepted");

    const QStringList both{QStringLiteral("127.0.0.1"), QStringLiteral("localhost")};
    QTest::newRow("the peer's CA") << both << "127.0.0.1" << "peer" << true;
    // The name checked is the one connected to, not the address it resolved to.
    QTest::newRow("host name in the certificate") << QStringList{QStringLiteral("localhost")} << "localhost"
                                                  << "peer" << true;
    QTest::newRow("no CA given") << both << "127.0.0.1" << "none" << false;
    // The issuer's name fits and only the key differs, so a check that compared names without
    // verifying the signature would accept it.
    QTest::newRow("another CA of the same name") << both << "127.0.0.1" << "other" << false;
    // A CA file that cannot be read has to end in a refusal and must not turn the check off.
    QTest::newRow("CA file missing") << both << "127.0.0.1" << "missing" << false;
    // The CA is right and the name is wrong, so this row fails only if the name is really
    // compared.
    QTest::newRow("certificate for another host") << QStringList{QStringLiteral("pelmora-peer.invalid")}
                                                  << "127.0.0.1" << "peer" << false;
    QTest::newRow("certificate for the name, not the address")
        << QStringList{QStringLiteral("localhost")} << "127.0.0.1" << "peer" << false;
}

void TestFtpClient::requiredTlsChecksTheCertificate()
{
    QFETCH(QStringList, certificateNames);
    QFETCH(QString, host);
    QFETCH(QString, trust);
    QFETCH(bool, accepted);
    // Some systems resolve localhost only to an IPv6 address, where the client could not reach the
    // peer. The row is then skipped, as it would fail for a reason other than the certificate.
    if (host == QLatin1String("localhost")
        && !QHostInfo::fromName(host).addresses().contains(QHostAddress(QHostAddress::LocalHost)))
        QSKIP("localhost does not resolve to 127.0.0.1 here");

    m_peer->setTls(certificateNames);
    QVERIFY(startPeer());
    QTemporaryDir local;
    FtpClient client;
    client.setTlsMode(FtpClient::RequireTls);
    // "none" matches no branch and leaves the client with its default trust.
    if (trust == QLatin1String("peer"))
        client.setCaCertificatesFile(m_peer->caFile());
    else if (trust == QLatin1String("other"))
        client.setCaCertificatesFile(m_peer->otherCaFile());
    else if (trust == QLatin1String("missing"))
        client.setCaCertificatesFile(local.filePath(QStringLiteral("absent.pem")));
    Journal journal;
    journal.attach(&client);

    // The host comes from the row and not from the peer, because it is the name that the
    // certificate is checked against.
    client.connectToHost(host, m_peer->port());
    const int loginId = client.login(QStringLiteral("pelmora"), QStringLiteral("secreto"));
    // Queued behind the login to show whether a failed handshake also stops the transfer.
    const int putId = client.put(QByteArray("album"), QStringLiteral("album.zip"));
    // The login's end alone is not enough: in the accepted rows the upload still has to finish. An
    // empty queue and a current id of 0 mean that nothing is waiting and nothing is running.
    QTRY_VERIFY_WITH_TIMEOUT(journal.hasFinished(loginId) && !client.hasPendingCommands()
                                 && client.currentId() == 0,
                             Wait);
    const QStringList received = m_peer->commandsReceived();
    QVERIFY2(verbs(received, QStringLiteral("AUTH")).size() >= 1, qPrintable(received.join(u',')));
    // Holds for accepted and refused rows alike, so it stands before the two part ways.
    QVERIFY2(!received.contains(QStringLiteral("plain USER")) && !received.contains(QStringLiteral("plain PASS")),
             qPrintable(received.join(u',')));

    if (accepted) {
        QVERIFY2(!journal.errorOf(loginId), qPrintable(client.errorString()));
        QVERIFY(journal.hasFinished(putId) && !journal.errorOf(putId));
        QVERIFY(QFile::exists(m_home->filePath(QStringLiteral("album.zip"))));
        return;
    }
    QVERIFY(journal.errorOf(loginId));
    QVERIFY2(client.errorString().startsWith(QStringLiteral("Login failed:\n")), qPrintable(client.errorString()));
    QVERIFY(!client.errorString().contains(QStringLiteral("secreto")));
    QVERIFY(client.state() != FtpClient::LoggedIn);
    // The handshake failed before the account was sent, and nothing queued behind it ran.
    QVERIFY2(verbs(received, QStringLiteral("USER")).isEmpty(), qPrintable(received.join(u',')));
    QVERIFY2(verbs(received, QStringLiteral("PASS")).isEmpty(), qPrintable(received.join(u',')));
    // The upload gets no end of its own; like other commands behind a failure it is dropped
    // without a signal.
    QVERIFY(!journal.hasFinished(putId));
    QVERIFY(!QFile::exists(m_home->filePath(QStringLiteral("album.zip"))));
}

// Code that keeps ids from several clients in one place relies on them never meeting. The clients
// are not connected and no event loop runs, so the ids are handed out at queueing time.
void TestFtpClient::idsUniqueAcrossClients()
{
    FtpClient first;
    // On the heap, so that it can be destroyed before the third client is made.
    auto *second = new FtpClient;
    QSet<int> ids;
    int last = 0;
    for (int i = 0; i < 20; ++i) {
        for (FtpClient *client : {&first, second}) {
            // Even rounds queue a list and odd rounds a cd, so different commands have to draw
            // from the same sequence. The 40 ids must rise across both clients, not just within
            // each.
            const int id = i % 2 ? client->cd(QStringLiteral("x")) : client->list();
            QVERIFY(!ids.contains(id));
            QVERIFY(id > last);
            ids.insert(id);
            last = id;
        }
    }
    // Destroying a client, with its commands still queued, must not make its ids available again.
    delete second;
    FtpClient third;
    QVERIFY(!ids.contains(third.connectToHost(QStringLiteral("pelmora-peer.invalid"))));
}

// A slot that opens a modal dialog does not return until the dialog closes. The client must keep
// working and signalling meanwhile, or a transfer started from the dialog would never end.
void TestFtpClient::signalsArriveInNestedModalLoop()
{
    QVERIFY(startPeer());
    FtpClient client;
    Journal journal;
    journal.attach(&client);
    bool listedInsideNestedLoop = false;
    // Is 1 exactly while the nested loop runs, which lets the inner handler tell whether it was
    // called from there.
    int nestedDepth = 0;
    int listId = 0;

    client.connectToHost(m_peer->host(), m_peer->port());
    const int loginId = client.login(QStringLiteral("pelmora"), QStringLiteral("secreto"));
    connect(&client, &FtpClient::commandFinished, this, [&](int id, bool) {
        if (id == loginId) {
            // As a modal message box would: a nested loop inside a slot of the client.
            QEventLoop nested;
            // Asked for while the client is still emitting the end of the login, so the client
            // must be able to take a new command inside its own signal.
            listId = client.list();
            // The nested loop is the context object, so this connection ends with it and cannot
            // touch the loop after it is gone.
            connect(&client, &FtpClient::commandFinished, &nested, [&](int finishedId, bool) {
                if (finishedId == listId) {
                    // If the client held back its signals until the outer slot returned, this
                    // handler would be gone by then and the flag would stay false.
                    listedInsideNestedLoop = nestedDepth == 1;
                    nested.quit();
                }
            });
            // Keeps a failing client from hanging the test: the nested loop ends after Wait at the
            // latest, and the check on the flag then fails.
            QTimer::singleShot(Wait, &nested, &QEventLoop::quit);
            ++nestedDepth;
            nested.exec();
            --nestedDepth;
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(listId != 0 && journal.hasFinished(listId), Wait);
    QVERIFY(listedInsideNestedLoop);
}

// Gives the tests a QCoreApplication, whose event loop the client's signals need, without asking
// for a display.
QTEST_GUILESS_MAIN(TestFtpClient)
#include "tst_ftpclient.moc"
