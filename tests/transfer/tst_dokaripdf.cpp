/*
 * Runs the order upload against local FTP and HTTP peers and judges each run by its end codes, the
 * boxes it showed, the commands the peers logged and whether the package file is still there. A
 * test scripts the status answers and any faults, starts the peers, exports their settings through
 * environment variables and then starts a run with parseArguments() or checkPendingOrders().
 * Either way the uploader is reached through the global orderUploader, which has to be deleted
 * before another run starts afresh. Session collects ends, boxes and restarts, while OrderService
 * holds the two peers. Because the environment and orderUploader outlive a test, init() and
 * cleanup() rebuild everything around every row.
 */
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTcpServer>

#include "commandline.h"
#include "dokaripdf.h"
#include "ftpclient.h"
#include "packagelock.h"
#include "testfiles.h"
#include "transfertestsupport.h"

using namespace TransferTestSupport;

namespace {

const QString SuccessTitle = QStringLiteral("Pelmora, ha finalizado de transferir su álbum a la imprenta.");
const QString FailureTitle = QStringLiteral("Pelmora, no ha podido enviar su pedido.");
// Fifty characters, which makes PackageName 74 characters long: 6 + 9 + 9 for the three numbered
// parts and 50 for this text.
const QString SigningText = QStringLiteral("Abcdefghij0123456789Abcdefghij0123456789Abcdefghij");
// Customer 12, order 345 (written with 8 digits), as the designer names a package.
const QString PackageName = QStringLiteral("00012_00000345_0a1b2c3d_") + SigningText;
// The order number appears here without its padding: 00000345 in the package name is asked for as
// 345.
const QString StatusPath = QStringLiteral("/public/getstatus/345/");

quint16 closedPort()
{
    // Port 0 lets the system pick a free port. The server is destroyed on return, after its port
    // has been read, so nothing listens there any more and a connection is refused at once instead
    // of timing out.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

void setEnv(const char *name, const QString &value)
{
    qputenv(name, value.toUtf8());
}

} // namespace

// Slots ending in _data supply the rows for the slot of the same name. Qt Test calls init() and
// cleanup() around each row, so a row never sees the session or the peers of another one.
class TestDokariPdf : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void timingDefaults();
    void answerSequences_data();
    void answerSequences();
    void uploadOverTls();
    void refusedLoginEndsTheRunAndKeepsThePackage();
    void unopenablePackageIsNotSentEmpty();
    void aLockThatCannotBeMadeFailsTheOrder();
    void connectionFailureAsksOnce_data();
    void connectionFailureAsksOnce();
    void aResendThatFindsTheServerGoneAsksForThePackageInHand_data();
    void aResendThatFindsTheServerGoneAsksForThePackageInHand();
    void aResendMeetsAReconnection_data();
    void aResendMeetsAReconnection();
    void aPutLostWithItsConnectionIsSentAgain_data();
    void aPutLostWithItsConnectionIsSentAgain();
    void aRefusedPutFailsTheOrder();
    void theStoredPackageNeedsNoSession_data();
    void theStoredPackageNeedsNoSession();
    void oneConnectionQuestionAtATime();
    void testModeReachesTheTestHostsOnEveryConnection();
    void pendingCheckNeverConnects();
    void pendingCheck_data();
    void pendingCheck();
    void pendingCheckSkipsAPackageBeingSent();
    void aReceivedOrderIsNeverOfferedAgain();
    void everyEndReleasesEveryLock_data();
    void everyEndReleasesEveryLock();

private:
    bool startPeers(const QString &password = QString::fromLatin1(OrderService::Password));
    // Runs "-f" with the package until the run ends.
    void runUpload(const QString &packagePath);
    QStringList storedCommands(const QString &verb) const;
    // What the run came to: its ends and the titles of the boxes it showed, in order.
    QString outcome() const;
    static QString endedWith(const QString &title);

    // Both are made in init() and deleted in cleanup(), which Qt Test also calls after a failed
    // check, so a test may return early without freeing them.
    Session *m_session = nullptr;
    OrderService *m_service = nullptr;
};

void TestDokariPdf::init()
{
    m_session = new Session;
    m_service = new OrderService;
    setEnv("PELMORA_ORDERFTP_TLS", QStringLiteral("false"));
    setEnv("PELMORA_ORDERFTP_CA_FILE", QString());
}

void TestDokariPdf::cleanup()
{
    // The uploader goes first, while the peers and the session it worked with still exist.
    // Resetting the global pointer matters too: runUpload() checks it to learn that a new uploader
    // was made, and a stale pointer would pass that check.
    delete orderUploader;
    orderUploader = nullptr;
    delete m_service;
    delete m_session;
    // The environment belongs to the whole process. A test host or TLS setting left over from one
    // test would silently steer the next one to the wrong peer.
    for (const char *name : {"PELMORA_WEB_HOST", "PELMORA_ORDERFTP_HOST", "PELMORA_ORDERFTP_USER",
                             "PELMORA_ORDERFTP_PASSWORD", "PELMORA_ORDERFTP_TLS", "PELMORA_ORDERFTP_CA_FILE",
                             "PELMORA_ORDERFTP_TEST_HOST", "PELMORA_WEB_TEST_HOST"})
        qunsetenv(name);
}

// A password other than the default goes into the exported settings only, so the peer is up but
// refuses the login.
bool TestDokariPdf::startPeers(const QString &password)
{
    if (!m_service->start())
        return false;
    // Tests that want a different host or TLS setting call setEnv() after this, so that the export
    // cannot overwrite their value.
    m_service->exportSettings(password);
    return true;
}

// A failed check in here returns from this helper only; the calling test carries on to its own
// checks.
void TestDokariPdf::runUpload(const QString &packagePath)
{
    QVERIFY(parseArguments({QStringLiteral("Dokari"), QStringLiteral("-f"), packagePath}));
    QVERIFY(orderUploader);
    // The waiting macro keeps the event loop turning, which the sockets and timers of the run
    // depend on. A plain sleep would stall the transfer.
    QTRY_VERIFY_WITH_TIMEOUT(!m_session->ends.isEmpty(), Wait);
}

QStringList TestDokariPdf::storedCommands(const QString &verb) const
{
    QStringList found;
    for (const QString &line : m_service->ftp.commandsReceived()) {
        // Logged lines hold the channel and then the verb, such as "tls STOR" or "plain PASS".
        // Matching on the space plus the verb counts both channels and skips a longer verb with
        // the same ending.
        if (line.endsWith(QLatin1Char(' ') + verb))
            found.append(line);
    }
    return found;
}

// Puts everything into one string so that a single comparison also catches extras. A run that
// ended twice with two boxes gives "ends 0,0; boxes: A | B", which cannot equal what endedWith()
// builds.
QString TestDokariPdf::outcome() const
{
    QStringList ends;
    for (int code : std::as_const(m_session->ends))
        ends.append(QString::number(code));
    QStringList titles;
    for (const Box &box : std::as_const(m_session->boxes))
        titles.append(box.title);
    return QStringLiteral("ends ") + ends.join(u',') + QStringLiteral("; boxes: ") + titles.join(QStringLiteral(" | "));
}

// Expects exactly one end with code 0 and exactly one box. Failed orders end with 0 as well, so
// only the title tells success from failure. The wording has to stay in step with outcome().
QString TestDokariPdf::endedWith(const QString &title)
{
    return QStringLiteral("ends 0; boxes: ") + title;
}

void TestDokariPdf::timingDefaults()
{
    // A freshly built object is checked, not the shared one from dokariTiming(), whose values
    // other tests here shorten.
    const DokariTiming defaults;
    QCOMPARE(defaults.firstStatusMs, 30000);
    QCOMPARE(defaults.statusPollMs, 10000);
    QCOMPARE(defaults.hostLookupMs, 30000);
}

void TestDokariPdf::answerSequences_data()
{
    QTest::addColumn<QStringList>("answers"); // "DROP": the endpoint drops the connection
    QTest::addColumn<QString>("outcome");      // the box's title; empty: the run goes on
    QTest::addColumn<int>("requests"); // 0: at least one
    QTest::addColumn<int>("uploads");
    QTest::addColumn<bool>("packageKept");

    const QString no = QStringLiteral("no recibido");
    QTest::newRow("recibido") << QStringList{"recibido"} << SuccessTitle << 1 << 1 << false;
    // "no recibido" only means ask again later, so three requests still go with a single upload.
    QTest::newRow("no recibido twice, then recibido") << QStringList{no, no, "recibido"} << SuccessTitle << 3 << 1
                                                      << false;
    QTest::newRow("error three times, then recibido")
        << QStringList{"error", "error", "error", "recibido"} << SuccessTitle << 4 << 4 << false;
    // Every "error" but the last causes a resend: the first upload and three resends make four,
    // and the fourth "error" fails the order without a fifth upload. The row above shows that the
    // third resend can still succeed.
    QTest::newRow("error four times") << QStringList{"error", "error", "error", "error"} << FailureTitle << 4 << 4
                                      << true;
    QStringList twenty;
    for (int i = 0; i < 20; ++i)
        twenty.append(no);
    QTest::newRow("20 no recibido, then recibido") << (twenty + QStringList{"recibido"}) << SuccessTitle << 21 << 1
                                                   << false;
    // Twenty "no recibido" answers are tolerated and the twenty-first fails the order, so the
    // limit lies between this row and the one above.
    QTest::newRow("21 no recibido") << (twenty + QStringList{no}) << FailureTitle << 21 << 1 << true;
    // The answer must match exactly, in case and without trimming. Anything else neither confirms
    // nor fails the order: the run stays open and the package is kept.
    QTest::newRow("unknown answer: other case") << QStringList{"Recibido"} << QString() << 1 << 1 << true;
    QTest::newRow("unknown answer: line feed") << QStringList{"recibido\n"} << QString() << 1 << 1 << true;
    // The network layer may try a dropped GET once more before it reports the failure.
    QTest::newRow("state endpoint down") << QStringList{"DROP"} << FailureTitle << 0 << 1 << true;
}

void TestDokariPdf::answerSequences()
{
    QFETCH(QStringList, answers);
    QFETCH(QString, outcome);
    QFETCH(int, requests);
    QFETCH(int, uploads);
    QFETCH(bool, packageKept);

    QList<HttpPeer::Answer> script;
    for (const QString &answer : answers)
        script.append(answer == QLatin1String("DROP") ? HttpPeer::Answer::dropped()
                                                      : HttpPeer::Answer::text(answer.toUtf8()));
    m_service->http.setAnswers(StatusPath, script);
    QVERIFY(startPeers());
    const QByteArray data(200 * 1024, 'z');
    const QString package = m_session->writePackage(PackageName, data);

    if (outcome.isEmpty()) {
        QVERIFY(parseArguments({QStringLiteral("Dokari"), QStringLiteral("-f"), package}));
        // There is no end to wait for in these rows, so the first status request serves as the
        // sign that the upload is over and the odd answer is on its way.
        QVERIFY(m_service->http.waitForRequests(1, Wait));
        // Polling stops; the run waits for the user's cancel.
        QTest::qWait(300);
        QVERIFY(m_session->ends.isEmpty());
        QVERIFY(m_session->boxes.isEmpty());
    } else {
        runUpload(package);
        // The fetched variable hides the method of the same name, hence this->. The comparison
        // also proves that there is exactly one box, which the boxes.first() calls below rely on.
        QCOMPARE(this->outcome(), endedWith(outcome));
        QVERIFY(m_session->boxes.first().text.endsWith(QStringLiteral("127.0.0.1")));
        // On success the package is gone before the box says so.
        QCOMPARE(m_session->boxes.first().packageThere, packageKept);
        QVERIFY(orderUploader->dialog()->isFinished());
    }
    QCOMPARE(QFile::exists(m_session->tmpPath(PackageName)), packageKept);

    const QList<HttpPeer::Request> seen = m_service->http.requests();
    if (requests > 0)
        QCOMPARE(seen.size(), requests);
    else
        QVERIFY(!seen.isEmpty());
    // Requests after a resend are checked as well: a package sent again keeps its order number and
    // therefore its status path.
    for (const HttpPeer::Request &request : seen) {
        QCOMPARE(request.method, QStringLiteral("GET"));
        QCOMPARE(request.path, StatusPath);
    }
    // The package went up under its own name, whole, once per resend.
    QCOMPARE(storedCommands(QStringLiteral("STOR")).size(), uploads);
    QVERIFY(m_service->stored(PackageName) == data);
}

void TestDokariPdf::uploadOverTls()
{
    m_service->ftp.setTls();
    m_service->http.setAnswers(StatusPath, {HttpPeer::Answer::text("recibido")});
    QVERIFY(startPeers());
    // Set after startPeers() and before the run. The CA file comes from the FTP peer, so that its
    // certificate can be verified.
    setEnv("PELMORA_ORDERFTP_TLS", QStringLiteral("true"));
    setEnv("PELMORA_ORDERFTP_CA_FILE", m_service->ftp.caFile());
    const QString package = m_session->writePackage(PackageName);
    runUpload(package);
    QCOMPARE(outcome(), endedWith(SuccessTitle));
    const QStringList received = m_service->ftp.commandsReceived();
    // The channel prefix in the log shows that both the password and the package travelled
    // encrypted. The check for "plain PASS" below rules out an earlier login in the clear.
    QVERIFY2(received.contains(QStringLiteral("tls PASS")) && received.contains(QStringLiteral("tls STOR")),
             qPrintable(received.join(u',')));
    QVERIFY(!received.contains(QStringLiteral("plain PASS")));
    QVERIFY(QFile::exists(m_service->home.filePath(PackageName)));
}

void TestDokariPdf::refusedLoginEndsTheRunAndKeepsThePackage()
{
    // The status service would confirm the order if it were asked. A run that went on to poll
    // after the refused login would therefore show the success box and fail the comparison.
    m_service->http.setAnswers(StatusPath, {HttpPeer::Answer::text("recibido")});
    QVERIFY(startPeers(QStringLiteral("otra-clave")));
    const QString package = m_session->writePackage(PackageName);
    runUpload(package);
    QCOMPARE(outcome(), endedWith(FailureTitle));
    QVERIFY(QFile::exists(m_session->tmpPath(PackageName)));
    QVERIFY(storedCommands(QStringLiteral("STOR")).isEmpty());
    QVERIFY(m_service->http.requests().isEmpty());
}

void TestDokariPdf::unopenablePackageIsNotSentEmpty()
{
    m_service->http.setAnswers(StatusPath, {HttpPeer::Answer::text("recibido")});
    QVERIFY(startPeers());
    // The path is well formed but there is no file behind it. The run has to fail before STOR,
    // because a put without a readable file could leave an empty package on the server, which the
    // last check looks for.
    runUpload(QDir::toNativeSeparators(m_session->tmpPath(PackageName))); // never written
    QCOMPARE(outcome(), endedWith(FailureTitle));
    QVERIFY(storedCommands(QStringLiteral("STOR")).isEmpty());
    QVERIFY(!QFile::exists(m_service->home.filePath(PackageName)));
}

void TestDokariPdf::aLockThatCannotBeMadeFailsTheOrder()
{
    m_service->http.setAnswers(StatusPath, {HttpPeer::Answer::text("recibido")});
    QVERIFY(startPeers());
    // A name the folder takes, but too long for "Dokari-<name>.lock".
    const QString name = PackageName + QString(250 - PackageName.size(), QLatin1Char('x'));
    runUpload(m_session->writePackage(name));
    QCOMPARE(outcome(), endedWith(FailureTitle));
    QVERIFY(QFile::exists(m_session->tmpPath(name)));
    QVERIFY(storedCommands(QStringLiteral("STOR")).isEmpty());
}

void TestDokariPdf::connectionFailureAsksOnce_data()
{
    QTest::addColumn<QString>("answer");
    // True where the program is expected to be started again with the same package.
    QTest::addColumn<bool>("restarted");
    QTest::addColumn<bool>("packageKept");
    QTest::newRow("Volver a conectar") << "Volver a conectar" << true << true;
    // "Cancelar" gives the order up, so the package is deleted and nothing is restarted.
    QTest::newRow("Cancelar") << "Cancelar" << false << false;
    // The box has no escape: Escape and the close button choose nothing, the package stays.
    QTest::newRow("Escape, then Volver a conectar") << "Escape" << true << true;
}

void TestDokariPdf::connectionFailureAsksOnce()
{
    QFETCH(QString, answer);
    QFETCH(bool, restarted);
    QFETCH(bool, packageKept);
    QVERIFY(m_session->installStandIn());
    // No peers are started here: both hosts point at ports where nobody listens, so each attempt
    // fails at once and the reconnections are used up quickly.
    setEnv("PELMORA_ORDERFTP_HOST", QStringLiteral("127.0.0.1:%1").arg(closedPort()));
    setEnv("PELMORA_WEB_HOST", QStringLiteral("127.0.0.1:%1").arg(closedPort()));
    const QString package = m_session->writePackage(PackageName);
    // The second answer is used only by the Escape row, where the same box stays open and needs a
    // real choice. This is why one box is expected in every row.
    m_session->answers = {answer, QStringLiteral("Volver a conectar")};
    // The question stays open a while; the lost connections meanwhile ask nothing more.
    m_session->holdMs = 500;
    runUpload(package);

    QCOMPARE(m_session->ends, QList<int>{0});
    QCOMPARE(m_session->boxes.size(), 1);
    const Box box = m_session->boxes.first();
    QCOMPARE(box.title, QStringLiteral("Error de conexión"));
    QCOMPARE(box.text, QStringLiteral("Pelmora no puede conectarse con el servidor, por favorcompruebe su conexión a "
                                      "Internet e inténtelo de nuevo."));
    QVERIFY(box.buttons.contains(QStringLiteral("Volver a conectar")));
    QVERIFY(box.buttons.contains(QStringLiteral("Cancelar")));
    QCOMPARE(box.defaultButton, QStringLiteral("Cancelar"));
    QCOMPARE(box.escapeChoseNothing, answer == QLatin1String("Escape"));
    // The eleventh reconnection is still made; the next lost connection asks.
    QCOMPARE(orderUploader->reconnections(), 11);
    QCOMPARE(QFile::exists(m_session->tmpPath(PackageName)), packageKept);
    if (restarted) {
        QTRY_COMPARE_WITH_TIMEOUT(m_session->restarts(), (QStringList{QStringLiteral("-f"), package}), Wait);
    } else {
        // Nothing signals that a restart did not happen, so a late one gets a moment to show up
        // before the list is checked.
        QTest::qWait(200);
        QVERIFY(m_session->restarts().isEmpty());
    }
}

void TestDokariPdf::aResendThatFindsTheServerGoneAsksForThePackageInHand_data()
{
    // Shares the rows because the choices must have the same effect whether the connection failed
    // before the upload or after it.
    connectionFailureAsksOnce_data();
}

void TestDokariPdf::aResendThatFindsTheServerGoneAsksForThePackageInHand()
{
    QFETCH(QString, answer);
    QFETCH(bool, restarted);
    QFETCH(bool, packageKept);
    QVERIFY(m_session->installStandIn());
    // The package went up; the service wants it again, but the order server has gone meanwhile.
    // The package is the one in hand, the queue empty.
    HttpPeer::Answer resend = HttpPeer::Answer::text("error");
    // The request is seen as soon as it arrives, but its "error" answer is held for 300 ms. That
    // leaves time to stop the FTP peer first, so the resend is sure to find the server gone.
    resend.delayMs = 300;
    m_service->http.setAnswers(StatusPath, {resend});
    QVERIFY(startPeers());
    const QString package = m_session->writePackage(PackageName);
    m_session->answers = {answer, QStringLiteral("Volver a conectar")};
    QVERIFY(parseArguments({QStringLiteral("Dokari"), QStringLiteral("-f"), package}));
    QVERIFY(m_service->http.waitForRequests(1, Wait));
    m_service->ftp.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!m_session->ends.isEmpty(), Wait);
    QCOMPARE(outcome(), endedWith(QStringLiteral("Error de conexión")));
    QCOMPARE(QFile::exists(m_session->tmpPath(PackageName)), packageKept);
    if (restarted)
        QTRY_COMPARE_WITH_TIMEOUT(m_session->restarts(), (QStringList{QStringLiteral("-f"), package}), Wait);
}

namespace {

// By default the fault hits the first matching command, once. "first" picks a later one, and 0 for
// "times" means no limit: with PASS, 2 and 0 the first login works and every later one is refused.
FtpPeer::Fault fault(const QString &verb, FtpPeer::Fault::Action action, int first = 1, int times = 1)
{
    FtpPeer::Fault f;
    f.verb = verb;
    f.action = action;
    f.first = first;
    f.times = times;
    return f;
}

QList<HttpPeer::Answer> textAnswers(const QStringList &texts)
{
    QList<HttpPeer::Answer> answers;
    for (const QString &text : texts)
        answers.append(HttpPeer::Answer::text(text.toUtf8()));
    return answers;
}

} // namespace

void TestDokariPdf::aResendMeetsAReconnection_data()
{
    QTest::addColumn<int>("firstStatusMs");
    QTest::addColumn<QStringList>("answers");
    // The server closes a session idle for 0.4 s, long before the service asks for the package again.
    QTest::newRow("closed during the wait") << 1200 << QStringList{"error", "recibido"};
    // The polls come at about 50, 450, 850 and 1250 ms, so the "error" arrives long after the idle
    // session was closed.
    QTest::newRow("closed during the polls")
        << 50 << QStringList{"no recibido", "no recibido", "no recibido", "error", "recibido"};
}

void TestDokariPdf::aResendMeetsAReconnection()
{
    QFETCH(int, firstStatusMs);
    QFETCH(QStringList, answers);
    m_service->ftp.setIdleTimeout(0.4);
    m_service->http.setAnswers(StatusPath, textAnswers(answers));
    QVERIFY(startPeers());
    // Has to be set before the run starts, since the run takes its waits from here.
    dokariTiming().firstStatusMs = firstStatusMs;
    dokariTiming().statusPollMs = 400;
    const QByteArray data(300 * 1024, 'r');
    runUpload(m_session->writePackage(PackageName, data));
    QCOMPARE(outcome(), endedWith(SuccessTitle));
    // Sent again, logged in, whole.
    QCOMPARE(storedCommands(QStringLiteral("STOR")).size(), 2);
    // One login for the first upload and one for the resend. Logging in again after every idle
    // close during the polls would give more.
    QCOMPARE(storedCommands(QStringLiteral("PASS")).size(), 2);
    QVERIFY(m_service->stored(PackageName) == data);
    QVERIFY(!QFile::exists(m_session->tmpPath(PackageName)));
}

void TestDokariPdf::aPutLostWithItsConnectionIsSentAgain_data()
{
    // The fault's action travels as an int and is cast back to the enum in the test.
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("lostPut"); // which STOR is lost
    QTest::addColumn<QStringList>("answers");
    QTest::newRow("the first put, dropped") << int(FtpPeer::Fault::Drop) << 1 << QStringList{"recibido"};
    QTest::newRow("the first put, dropped part-way") << int(FtpPeer::Fault::DropMidway) << 1 << QStringList{"recibido"};
    // The first put succeeds, "error" asks for the package again, the second put is lost and the
    // third gets through, so lostPut + 1 = 3 puts are expected.
    QTest::newRow("a resend, dropped part-way")
        << int(FtpPeer::Fault::DropMidway) << 2 << QStringList{"error", "recibido"};
}

void TestDokariPdf::aPutLostWithItsConnectionIsSentAgain()
{
    QFETCH(int, action);
    QFETCH(int, lostPut);
    QFETCH(QStringList, answers);
    m_service->ftp.addFault(fault(QStringLiteral("STOR"), static_cast<FtpPeer::Fault::Action>(action), lostPut));
    m_service->http.setAnswers(StatusPath, textAnswers(answers));
    QVERIFY(startPeers());
    // Two megabytes, so that a drop part-way cuts off a transfer that is still under way.
    // Comparing the bytes afterwards shows that the retry sent the whole package and not just the
    // rest.
    const QByteArray data(2 * 1024 * 1024, 'l');
    runUpload(m_session->writePackage(PackageName, data));
    QCOMPARE(outcome(), endedWith(SuccessTitle));
    QCOMPARE(storedCommands(QStringLiteral("STOR")).size(), lostPut + 1);
    QVERIFY(m_service->stored(PackageName) == data);
}

void TestDokariPdf::aRefusedPutFailsTheOrder()
{
    // Refused on a session that stays: sending it again would be refused again.
    m_service->ftp.addFault(fault(QStringLiteral("STOR"), FtpPeer::Fault::Refuse, 1, 0));
    m_service->http.setAnswers(StatusPath, {HttpPeer::Answer::text("recibido")});
    QVERIFY(startPeers());
    runUpload(m_session->writePackage(PackageName, QByteArray(512 * 1024, 'f')));
    QCOMPARE(outcome(), endedWith(FailureTitle));
    // The fault has no limit on its count, so every attempt would be refused. A single STOR proves
    // that the run gave up after the first refusal.
    QCOMPARE(storedCommands(QStringLiteral("STOR")).size(), 1);
    QVERIFY(QFile::exists(m_session->tmpPath(PackageName)));
    QVERIFY(m_service->http.requests().isEmpty());
}

void TestDokariPdf::theStoredPackageNeedsNoSession_data()
{
    QTest::addColumn<double>("idleTimeout");
    QTest::addColumn<int>("firstStatusMs");
    QTest::addColumn<int>("notReceived"); // "no recibido" answers before "recibido", 300 ms apart
    QTest::addColumn<bool>("loginsRefused"); // every login after the first
    QTest::newRow("closed during the wait") << 0.3 << 1500 << 0 << false;
    // Fifteen waits of 300 ms make about 4.5 s of polling against an idle limit of 0.2 s, so a
    // client that kept reconnecting would lose its session many times over.
    QTest::newRow("closed again and again during the polls") << 0.2 << 50 << 15 << false;
    QTest::newRow("logins refused after the upload") << 0.3 << 50 << 5 << true;
}

void TestDokariPdf::theStoredPackageNeedsNoSession()
{
    QFETCH(double, idleTimeout);
    QFETCH(int, firstStatusMs);
    QFETCH(int, notReceived);
    QFETCH(bool, loginsRefused);
    m_service->ftp.setIdleTimeout(idleTimeout);
    // Refuses every login from the second on. The fault goes unused as long as the run does not
    // log in again once the package is stored.
    if (loginsRefused)
        m_service->ftp.addFault(fault(QStringLiteral("PASS"), FtpPeer::Fault::Refuse, 2, 0));
    QStringList answers;
    for (int i = 0; i < notReceived; ++i)
        answers.append(QStringLiteral("no recibido"));
    m_service->http.setAnswers(StatusPath, textAnswers(answers + QStringList{QStringLiteral("recibido")}));
    QVERIFY(startPeers());
    dokariTiming().firstStatusMs = firstStatusMs;
    dokariTiming().statusPollMs = 300;
    runUpload(m_session->writePackage(PackageName));
    // No connection question and no failure: the order went through once.
    QCOMPARE(outcome(), endedWith(SuccessTitle));
    QCOMPARE(storedCommands(QStringLiteral("STOR")).size(), 1);
    QCOMPARE(storedCommands(QStringLiteral("PASS")).size(), 1);
    // With 15 "no recibido" answers this is 16 requests: each answer is asked for once and polling
    // stops at "recibido".
    QCOMPARE(m_service->http.requests().size(), notReceived + 1);
    QVERIFY(!QFile::exists(m_session->tmpPath(PackageName)));
}

void TestDokariPdf::oneConnectionQuestionAtATime()
{
    QVERIFY(m_session->installStandIn());
    setEnv("PELMORA_ORDERFTP_HOST", QStringLiteral("127.0.0.1:%1").arg(closedPort()));
    setEnv("PELMORA_WEB_HOST", QStringLiteral("127.0.0.1:%1").arg(closedPort()));
    // Two uploads of one run, neither of which can connect.
    const QString first = m_session->writePackage(PackageName);
    const QString second = m_session->writePackage(QStringLiteral("00012_00000346_0a1b2c3d_") + SigningText);
    m_session->answers = {QStringLiteral("Cancelar")};
    // Holds the first question open for a second, long enough for the other upload to use up its
    // reconnections too. A second question would then appear in outcome() as another box.
    m_session->holdMs = 1000;
    QVERIFY(parseArguments({QStringLiteral("Dokari"), QStringLiteral("-f"), first, QStringLiteral("-f"), second}));
    QTRY_VERIFY_WITH_TIMEOUT(!m_session->ends.isEmpty(), Wait);
    QCOMPARE(outcome(), endedWith(QStringLiteral("Error de conexión")));
}

void TestDokariPdf::testModeReachesTheTestHostsOnEveryConnection()
{
    // The production hosts lead nowhere; the test hosts are the peers.
    m_service->ftp.addFault(fault(QStringLiteral("STOR"), FtpPeer::Fault::DropMidway));
    m_service->http.setAnswers(StatusPath, {HttpPeer::Answer::text("recibido")});
    QVERIFY(startPeers());
    // These four come after startPeers(), which has exported the peers as the production hosts.
    // The peers now become the test hosts, and the production hosts move to closed ports.
    setEnv("PELMORA_ORDERFTP_TEST_HOST", QStringLiteral("127.0.0.1:%1").arg(m_service->ftp.port()));
    setEnv("PELMORA_WEB_TEST_HOST", m_service->http.hostAndPort());
    setEnv("PELMORA_ORDERFTP_HOST", QStringLiteral("127.0.0.1:%1").arg(closedPort()));
    setEnv("PELMORA_WEB_HOST", QStringLiteral("127.0.0.1:%1").arg(closedPort()));
    // This file switches test mode on, so it must be in place before the run starts.
    QVERIFY(TestFiles::writeFile(m_session->programsDir() + QStringLiteral("/config.cfg"),
                                 "<?xml version=\"1.0\"?>\n<config><testMode mode=\"80081\"/></config>\n"));
    const QByteArray data(1024 * 1024, 't');
    // The first put is lost with its connection: the reconnection goes to the test host too.
    runUpload(m_session->writePackage(PackageName, data));
    QCOMPARE(outcome(), endedWith(SuccessTitle));
    // Both logins reached the peer. Had the reconnection gone back to the production host, it
    // would have met a closed port and the second login would be missing.
    QCOMPARE(storedCommands(QStringLiteral("PASS")).size(), 2);
    QCOMPARE(storedCommands(QStringLiteral("STOR")).size(), 2);
    QVERIFY(m_service->stored(PackageName) == data);
    QCOMPARE(m_service->http.requests().size(), 1);
    QCOMPARE(m_service->http.requests().first().path, StatusPath);
}

void TestDokariPdf::pendingCheckNeverConnects()
{
    QVERIFY(startPeers());
    checkPendingOrders(readEndpoints()); // "tmp" is empty
    // Checked without waiting: with nothing pending, the check has already ended the run when it
    // returns.
    QCOMPARE(m_session->ends, QList<int>{0});
    QVERIFY(m_session->boxes.isEmpty());
    // Gives a stray connection attempt time to reach the peer before its absence is checked.
    QTest::qWait(300);
    QCOMPARE(orderUploader->ftpClient()->state(), FtpClient::Unconnected);
    QVERIFY(m_service->ftp.commandsReceived().isEmpty());
}

void TestDokariPdf::pendingCheck_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("offered"); // empty: no question
    QTest::addColumn<QStringList>("left");

    const QString first = QStringLiteral("00012_00000345_0a1b2c3d_x");
    const QString second = QStringLiteral("00012_00000346_0a1b2c3d_y");
    // Signature and PDF leftovers are removed without a question, and the ending is matched in any
    // case, as "X_thumb.PDF" shows.
    QTest::newRow("only leftovers") << QStringList{"sign", "x_album.pdf", "x_cover.pdf", "X_thumb.PDF"} << "Si"
                                    << QString() << QStringList{};
    // Files are taken in name order and the scan stops at the first package. Leftovers that sort
    // after it, here "sign" and "zz_album.pdf", are therefore still there.
    QTest::newRow("package before an interrupted packing")
        << QStringList{first, "zz_album.pdf", "sign"} << "Más tarde" << first
        << QStringList{first, "sign", "zz_album.pdf"};
    // Written in reverse order to show that the name decides: order 345 is offered before 346.
    // Discarding removes only the package offered, and the other one stays without a second
    // question.
    QTest::newRow("two packages, Descartar") << QStringList{second, first} << "Descartar" << first
                                             << QStringList{second};
    // "00001_album.pdf" sorts before the package and is removed on the way to it, while "sign"
    // sorts after it and stays.
    QTest::newRow("leftovers before the package, Si")
        << QStringList{"00001_album.pdf", first, "sign"} << "Si" << first << QStringList{first, "sign"};
}

void TestDokariPdf::pendingCheck()
{
    QFETCH(QStringList, files);
    QFETCH(QString, answer);
    QFETCH(QString, offered);
    QFETCH(QStringList, left);
    QVERIFY(m_session->installStandIn());
    for (const QString &name : files) {
        QFile file(m_session->tmpPath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // A subfolder must be neither offered nor get in the way. The listing below takes files only,
    // so it does not show up there.
    QVERIFY(QDir(m_session->tmpPath(QString())).mkdir(QStringLiteral("aFolder")));
    m_session->answers = {answer};
    checkPendingOrders(readEndpoints());
    QCOMPARE(m_session->ends, QList<int>{0});

    // Sorted by name, so the lists in the "left" column have to be in name order too.
    QStringList remaining = QDir(m_session->tmpPath(QString())).entryList(QDir::Files, QDir::Name);
    QCOMPARE(remaining, left);
    if (offered.isEmpty()) {
        QVERIFY(m_session->boxes.isEmpty());
        return;
    }
    QCOMPARE(m_session->boxes.size(), 1);
    const Box box = m_session->boxes.first();
    QCOMPARE(box.title, QStringLiteral("Envio pendiente"));
    QCOMPARE(box.text, QStringLiteral("Pelmora ha detectado un pedido pendiente de ser enviado.\nDesea que Pelmora "
                                      "envíe ahora su pedido a nuestros servidores?"));
    QCOMPARE(box.buttons.size(), 3);
    for (const QString &name : {QStringLiteral("Si"), QStringLiteral("Más tarde"), QStringLiteral("Descartar")})
        QVERIFY2(box.buttons.contains(name), qPrintable(box.buttons.join(u',')));
    QCOMPARE(box.defaultButton, QStringLiteral("Más tarde"));
    if (answer == QLatin1String("Si")) {
        QString path = QDir(m_session->tmpPath(QString())).absolutePath() + QLatin1Char('/') + offered;
        // The restart is given the path with backslashes on every platform. They are put in by
        // hand because toNativeSeparators() would change nothing outside Windows.
        path.replace(QLatin1Char('/'), QLatin1Char('\\'));
        QTRY_COMPARE_WITH_TIMEOUT(m_session->restarts(), (QStringList{QStringLiteral("-f"), path}), Wait);
    } else {
        QTest::qWait(100);
        QVERIFY(m_session->restarts().isEmpty());
    }
}

void TestDokariPdf::pendingCheckSkipsAPackageBeingSent()
{
    const QString name = QStringLiteral("00012_00000345_0a1b2c3d_x");
    m_session->writePackage(name);
    {
        // A live upload holds the package.
        QLockFile held(PackageLock::lockPath(name));
        QVERIFY(held.tryLock(0));
        checkPendingOrders(readEndpoints());
        QCOMPARE(m_session->ends, QList<int>{0});
        QVERIFY(m_session->boxes.isEmpty());
        QVERIFY(QFile::exists(m_session->tmpPath(name)));
    }
    // A lock left by a run that died does not count.
    QFile stale(PackageLock::lockPath(name));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    // The layout QLockFile writes: process id, program name and host name. The id should belong to
    // no running process, and the host must be this machine, because QLockFile judges a lock by
    // its process only when it was made on the same host.
    stale.write("999999999\nDokari\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    delete orderUploader;
    orderUploader = nullptr;
    m_session->answers = {QStringLiteral("Más tarde")};
    checkPendingOrders(readEndpoints());
    QCOMPARE(m_session->boxes.size(), 1);
}

void TestDokariPdf::aReceivedOrderIsNeverOfferedAgain()
{
    m_service->http.setAnswers(StatusPath, {HttpPeer::Answer::text("recibido")});
    QVERIFY(startPeers());
    const QString package = m_session->writePackage(PackageName);
    // Nothing in "tmp" can be removed (as a file another program holds open on Windows), even
    // by root: the folder takes no removals.
    const QString tmp = m_session->tmpPath(QString());
    // On Linux an append-only folder still accepts new files but refuses to remove any. Returns
    // false also when chattr is missing or cannot set the attribute.
    auto appendOnly = [&tmp](bool on) {
        QProcess chattr;
        chattr.start(QStringLiteral("chattr"), {on ? QStringLiteral("+a") : QStringLiteral("-a"), tmp});
        return chattr.waitForFinished(Wait) && chattr.exitStatus() == QProcess::NormalExit && chattr.exitCode() == 0;
    };
    if (!appendOnly(true))
        QSKIP("chattr +a is not available here (needs root and a file system that keeps the attribute)");
    // Lifts the attribute on every way out, failed checks included, since otherwise the folder
    // could not be cleaned up. Lifting it a second time after the loop does no harm.
    const auto restore = qScopeGuard([&] { appendOnly(false); });
    // Proves that removal really is blocked; without this the rest of the test could pass for the
    // wrong reason.
    QVERIFY(!QFile::remove(m_session->tmpPath(PackageName)));

    runUpload(package);
    QCOMPARE(outcome(), endedWith(SuccessTitle));
    QVERIFY(QFile::exists(m_session->tmpPath(PackageName)));

    // The next starts' checks: not offered while it cannot go, and then removed.
    for (bool removable : {false, true}) {
        if (removable)
            QVERIFY(appendOnly(false));
        // Dropping the uploader and the recorded ends and boxes stands for a new program start.
        // What keeps the order from being offered must therefore come from outside that object.
        delete orderUploader;
        orderUploader = nullptr;
        m_session->ends.clear();
        m_session->boxes.clear();
        checkPendingOrders(readEndpoints());
        QCOMPARE(m_session->ends, QList<int>{0});
        QVERIFY(m_session->boxes.isEmpty());
        QCOMPARE(QFile::exists(m_session->tmpPath(PackageName)), !removable);
    }
}

void TestDokariPdf::everyEndReleasesEveryLock_data()
{
    // Names the way the run ends and, in the two connection rows, is also the button to press.
    QTest::addColumn<QString>("ending");
    QTest::newRow("Cancelación pedido, Si") << "cancel in the dialog";
    QTest::newRow("Error de conexión, Cancelar") << "Cancelar";
    QTest::newRow("Error de conexión, Volver a conectar") << "Volver a conectar";
    QTest::newRow("another upload of the run ends it") << "another upload";
}

void TestDokariPdf::everyEndReleasesEveryLock()
{
    QFETCH(QString, ending);
    QVERIFY(m_session->installStandIn());
    // An answer no run knows stops the polling: the run waits with its package locked.
    m_service->http.setAnswers(StatusPath, {HttpPeer::Answer::text("pendiente")});
    const QString otherName = QStringLiteral("00012_00000346_0a1b2c3d_") + SigningText;
    m_service->http.setAnswers(QStringLiteral("/public/getstatus/346/"), {HttpPeer::Answer::text("recibido")});
    QVERIFY(m_service->start(0));
    m_service->exportSettings();
    // Only the FTP host is moved to a closed port, and only for the rows that need the connection
    // question. The others must get as far as the status request.
    if (ending == QLatin1String("Cancelar") || ending == QLatin1String("Volver a conectar"))
        setEnv("PELMORA_ORDERFTP_HOST", QStringLiteral("127.0.0.1:%1").arg(closedPort()));
    const QString package = m_session->writePackage(PackageName);
    m_session->answers = {ending == QLatin1String("cancel in the dialog") ? QStringLiteral("Si") : ending};

    // Not runUpload(), because the lock has to be seen in place before the run ends.
    QVERIFY(parseArguments({QStringLiteral("Dokari"), QStringLiteral("-f"), package}));
    DokariPdf *first = orderUploader;
    QVERIFY(QFile::exists(PackageLock::lockPath(PackageName)));
    std::unique_ptr<DokariPdf> other;
    if (ending == QLatin1String("cancel in the dialog")) {
        QVERIFY(m_service->http.waitForRequests(1, Wait));
        first->dialog()->cancelUpload();
    } else if (ending == QLatin1String("another upload")) {
        QVERIFY(m_service->http.waitForRequests(1, Wait));
        // A second package of the same run is confirmed, which ends the run.
        QVERIFY(parseArguments({QStringLiteral("Dokari"), QStringLiteral("-f"), m_session->writePackage(otherName)}));
        // The second call put its own uploader into the global pointer. The local pointer takes
        // that one over and the first goes back, so that cleanup() deletes the first and each is
        // freed once.
        other.reset(orderUploader);
        orderUploader = first;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_session->ends.isEmpty(), Wait);
    QCOMPARE(m_session->ends.first(), 0);
    // The uploaders still exist here; the run's end alone has let go of the locks.
    QVERIFY(!QFile::exists(PackageLock::lockPath(PackageName)));
    QVERIFY(!QFile::exists(PackageLock::lockPath(otherName)));
    QVERIFY(!PackageLock::isHeldByUpload(PackageName));
}

// Supplies main() with the application object and its event loop. The .moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestDokariPdf)
#include "tst_dokaripdf.moc"
