/*
 * Runs HttpClient against an HttpPeer that the test scripts and starts. The usual path is to set
 * the answers, start the peer, give the client its host and port, and queue requests, which return
 * ids at once. The test then waits in the event loop until a Finished recorder has seen the id it
 * needs. After that it checks the client's error, status and body, and often the requests the peer
 * received. Requests of one client run in the order they were queued, so waiting for the last id
 * also covers the earlier ones unless one of them fails.
 */
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "httpclient.h"
#include "httppeer.h"
#include "nettestsupport.h"

using namespace NetTestSupport;

namespace {

// Keeps the ends of requests and the announced statuses in the order the signals came, so tests
// can check both a single id and the whole sequence.
struct Finished
{
    FinishedList list;
    QList<QPair<int, int>> ready;

    // The lambdas hold the address of this object, so it must not be copied or moved to another
    // place afterwards. Attach before the event loop runs, or early signals are missed.
    void attach(HttpClient *client)
    {
        QObject::connect(client, &HttpClient::requestFinished, client,
                         [this](int id, bool error) { list.append({id, error}); });
        QObject::connect(client, &HttpClient::responseReady, client,
                         [this](int id, int status) { ready.append({id, status}); });
    }
    bool has(int id) const { return hasFinished(list, id); }
    // The qualifier is needed: inside the struct the member errorOf(int) hides the free function
    // with two arguments.
    bool errorOf(int id) const { return NetTestSupport::errorOf(list, id); }
};

} // namespace

class TestHttpClient : public QObject
{
    Q_OBJECT

private slots:
    void idsAndOrder();
    void statusIsNoError_data();
    void statusIsNoError();
    void transportFailures_data();
    void transportFailures();
    void pollingSequence();
    void absoluteAddressGoesToTheHostSet();
    void bodyIntoDeviceWithProgress();
    void targetFailures_data();
    void targetFailures();
    void postsBytesAndFile();
    void readyReadCarriesTheWholeReply();
    void namesWithHashAndSpaces();
};

void TestHttpClient::idsAndOrder()
{
    HttpPeer peer;
    peer.setAnswer(QStringLiteral("/a"), HttpPeer::Answer::text("A"));
    peer.setAnswer(QStringLiteral("/b"), HttpPeer::Answer::text("B"));
    QVERIFY2(peer.start(), qPrintable(peer.errorText()));

    HttpClient client;
    HttpClient other;
    Finished finished;
    finished.attach(&client);
    QSignalSpy started(&client, &HttpClient::requestStarted);
    QStringList bodies;
    // Reads inside the signal, while the reply of the request just ended is the one at hand. The
    // host request ends too and contributes an empty string.
    connect(&client, &HttpClient::requestFinished, this, [&](int, bool) { bodies.append(QString::fromUtf8(client.readAll())); });

    const int hostId = client.setHost(peer.host(), peer.port());
    const int a = client.get(QStringLiteral("/a"));
    // A second client takes an id between two requests of the first, to show whether the clients
    // share one sequence.
    const int otherId = other.setHost(peer.host(), peer.port());
    // No leading slash here; the answer "B" is set for "/b", so the client has to add it.
    const int b = client.get(QStringLiteral("b"));
    // No signal inside the calls, the host request included.
    QCOMPARE(started.count(), 0);
    QVERIFY(finished.list.isEmpty());
    // A set drops duplicates, so four elements mean four distinct ids across both clients.
    const QSet<int> ids{hostId, a, otherId, b};
    QCOMPARE(ids.size(), 4);
    // b and otherId come from different clients, so their order shows that ids rise across clients
    // and not just within one.
    QVERIFY(hostId > 0 && a > hostId && b > otherId);

    QTRY_VERIFY_WITH_TIMEOUT(finished.has(b), Wait);
    QCOMPARE(finished.list, (QList<QPair<int, bool>>{{hostId, false}, {a, false}, {b, false}}));
    QCOMPARE(bodies, (QStringList{QString(), QStringLiteral("A"), QStringLiteral("B")}));
    // The host request has no reply; the others report theirs before they finish.
    QCOMPARE(finished.ready, (QList<QPair<int, int>>{{a, 200}, {b, 200}}));
}

void TestHttpClient::statusIsNoError_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("200") << 200 << QByteArray("recibido");
    QTest::newRow("404") << 404 << QByteArray("<html>no está</html>");
    QTest::newRow("500") << 500 << QByteArray("boom");
    QTest::newRow("401") << 401 << QByteArray("who");
    // Qt files these under protocol and proxy codes, not the content and server ranges.
    QTest::newRow("400") << 400 << QByteArray("bad request");
    QTest::newRow("407") << 407 << QByteArray("proxy");
    QTest::newRow("418") << 418 << QByteArray("teapot");
    QTest::newRow("302 not followed") << 302 << QByteArray("moved");
    // A 204 reply has no body, so readAll() must come back empty.
    QTest::newRow("204 empty") << 204 << QByteArray();
}

void TestHttpClient::statusIsNoError()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    HttpPeer peer;
    HttpPeer::Answer answer = HttpPeer::Answer::text(body, status);
    if (status == 302)
        answer.headers.append(qMakePair(QByteArray("Location"), QByteArray("/elsewhere")));
    // The redirect's target is served as well. A client that followed it would show status 200 and
    // the body "followed" instead of failing for lack of a page.
    peer.setAnswer(QStringLiteral("/x"), answer);
    peer.setAnswer(QStringLiteral("/elsewhere"), HttpPeer::Answer::text("followed"));
    QVERIFY2(peer.start(), qPrintable(peer.errorText()));

    HttpClient client(peer.host(), peer.port());
    Finished finished;
    finished.attach(&client);
    const int id = client.get(QStringLiteral("/x"));
    QTRY_VERIFY_WITH_TIMEOUT(finished.has(id), Wait);
    // Only transport failures are errors; the status is the caller's to judge.
    QVERIFY(!finished.errorOf(id));
    QCOMPARE(client.error(), HttpClient::NoError);
    QCOMPARE(client.statusCode(), status);
    QCOMPARE(client.readAll(), body);
    if (status == 302)
        QCOMPARE(client.responseHeader("location"), QByteArray("/elsewhere"));
    // One request means that the client neither followed the 302 nor tried again after a 401 or
    // 407.
    QCOMPARE(peer.requests().size(), 1);
}

void TestHttpClient::transportFailures_data()
{
    QTest::addColumn<QString>("kind");
    // The error code travels as an int, and the client's value is converted in the same way for
    // the comparison.
    QTest::addColumn<int>("error");
    QTest::newRow("connection dropped without a reply") << "dropped" << int(HttpClient::UnexpectedClose);
    QTest::newRow("connection refused") << "refused" << int(HttpClient::ConnectionRefused);
    QTest::newRow("unknown host") << "unknown" << int(HttpClient::HostNotFound);
}

void TestHttpClient::transportFailures()
{
    QFETCH(QString, kind);
    QFETCH(int, error);
    HttpPeer peer;
    // The peer runs for each row, but only "dropped" connects to it; the other rows point the
    // client elsewhere.
    peer.setAnswer(QStringLiteral("/x"), HttpPeer::Answer::dropped());
    QVERIFY2(peer.start(), qPrintable(peer.errorText()));

    HttpClient client;
    Finished finished;
    finished.attach(&client);
    QSignalSpy done(&client, &HttpClient::done);
    // closedPort() must give a port without a listener, or the second row would not be refused.
    // The last row uses the reserved .invalid domain, which does not resolve.
    if (kind == QLatin1String("dropped"))
        client.setHost(peer.host(), peer.port());
    else if (kind == QLatin1String("refused"))
        client.setHost(QStringLiteral("127.0.0.1"), closedPort());
    else
        client.setHost(QStringLiteral("pelmora-peer.invalid"), 80);
    const int id = client.get(QStringLiteral("/x"));
    // Waits behind the failing request, so that the fate of the rest of the queue can be seen.
    const int queued = client.get(QStringLiteral("/x"));
    QTRY_VERIFY_WITH_TIMEOUT(finished.has(id), Wait);
    QVERIFY(finished.errorOf(id));
    QCOMPARE(int(client.error()), error);
    QVERIFY(!client.errorString().isEmpty());
    // With no reply there is no status: it reads 0, and responseReady is not emitted either.
    QCOMPARE(client.statusCode(), 0);
    QVERIFY(finished.ready.isEmpty());
    // The failure drops what was queued behind it.
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, Wait);
    QCOMPARE(done.first().first().toBool(), true);
    // Checked only after done(true), when the queue is over. The dropped request gets no
    // requestFinished, so a caller waiting for its id alone would wait forever and has to watch
    // done() as well.
    QVERIFY(!finished.has(queued));
}

void TestHttpClient::pollingSequence()
{
    HttpPeer peer;
    const QString path = QStringLiteral("/public/getstatus/345/");
    // Three answers serve four requests: the peer repeats the last one, so the fourth pass gets
    // "recibido" again.
    peer.setAnswers(path, {HttpPeer::Answer::text("no recibido"), HttpPeer::Answer::text("no recibido"),
                           HttpPeer::Answer::text("recibido")});
    QVERIFY2(peer.start(), qPrintable(peer.errorText()));

    QStringList answers;
    for (int i = 0; i < 4; ++i) {
        // A new client and a new buffer per request, as the order uploader makes them; the
        // client opens the buffer itself.
        HttpClient client(peer.host(), peer.port());
        QBuffer buffer;
        Finished finished;
        finished.attach(&client);
        const int id = client.get(path, &buffer);
        QTRY_VERIFY_WITH_TIMEOUT(finished.has(id), Wait);
        QVERIFY(!finished.errorOf(id));
        // data() returns the stored bytes whatever the buffer's open mode and position, so no
        // rewinding is needed.
        answers.append(QString::fromUtf8(buffer.data()));
    }
    QCOMPARE(answers, (QStringList{QStringLiteral("no recibido"), QStringLiteral("no recibido"),
                                   QStringLiteral("recibido"), QStringLiteral("recibido")}));
    const QList<HttpPeer::Request> requests = peer.requests();
    QCOMPARE(requests.size(), 4);
    QCOMPARE(requests.first().method, QStringLiteral("GET"));
    QCOMPARE(requests.first().path, path);

    // A changed script starts again.
    peer.setAnswers(path, {HttpPeer::Answer::text("error"), HttpPeer::Answer::text("recibido")});
    HttpClient client(peer.host(), peer.port());
    Finished finished;
    finished.attach(&client);
    const int id = client.get(path);
    QTRY_VERIFY_WITH_TIMEOUT(finished.has(id), Wait);
    // "error" is the first answer of the new script, so the peer's place in the old one was
    // forgotten. Without a device the body stays in the client and is read from there.
    QCOMPARE(client.readAll(), QByteArray("error"));
}

void TestHttpClient::absoluteAddressGoesToTheHostSet()
{
    HttpPeer peer;
    peer.setAnswer(QStringLiteral("/public/getstatus/345/"), HttpPeer::Answer::text("recibido"));
    QVERIFY2(peer.start(), qPrintable(peer.errorText()));

    HttpClient client;
    Finished finished;
    finished.attach(&client);
    client.setHost(peer.host(), peer.port());
    // The address names another host and no port; the request still goes to the host set.
    const int id = client.get(QStringLiteral("http://print-service.invalid/public/getstatus/345/"));
    QTRY_VERIFY_WITH_TIMEOUT(finished.has(id), Wait);
    // Going to the host in the address would have ended in a failed name lookup, as .invalid does
    // not resolve.
    QVERIFY(!finished.errorOf(id));
    QCOMPARE(client.readAll(), QByteArray("recibido"));
    QCOMPARE(peer.requests().size(), 1);
    QCOMPARE(peer.requests().first().path, QStringLiteral("/public/getstatus/345/"));
}

void TestHttpClient::bodyIntoDeviceWithProgress()
{
    QTemporaryDir dir;
    QByteArray data(3 * 1024 * 1024, Qt::Uninitialized);
    // The bytes change with their position, so a lost or misplaced piece shows in the comparison.
    // For i = 1, 7919 >> 3 is 989, whose low byte is 221. The product exceeds 32 bits for large i;
    // unsigned arithmetic wraps, where a signed int would overflow.
    for (int i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((quint32(i) * 7919u) >> 3);
    QVERIFY(writeFile(dir.filePath(QStringLiteral("pelmora_1.2.zip")), data));

    HttpPeer peer;
    // The prefix maps onto the folder, so the request below reaches pelmora_1.2.zip in it. The
    // download goes to another name in the same folder and leaves the served file alone.
    peer.serveFolder(QStringLiteral("/update/versions/"), dir.path());
    QVERIFY2(peer.start(), qPrintable(peer.errorText()));

    HttpClient client(peer.host(), peer.port());
    Finished finished;
    finished.attach(&client);
    QList<QPair<qint64, qint64>> progress;
    connect(&client, &HttpClient::dataReadProgress, this,
            [&](qint64 done, qint64 total) { progress.append({done, total}); });
    QFile target(dir.filePath(QStringLiteral("pelmora.new")));
    // This device is already open when it is handed over, unlike the buffers in pollingSequence();
    // the client has to accept both.
    QVERIFY(target.open(QIODevice::WriteOnly));
    const int id = client.get(QStringLiteral("/update/versions/pelmora_1.2.zip"), &target);
    QTRY_VERIFY_WITH_TIMEOUT(finished.has(id), Wait);
    QVERIFY(!finished.errorOf(id));
    // Closing writes out what QFile still holds in its buffer, and reopening starts the read at
    // the beginning.
    target.close();
    QVERIFY(target.open(QIODevice::ReadOnly));
    QVERIFY(target.readAll() == data);
    QVERIFY(!progress.isEmpty());
    // The last report must give the full size as both done and total, here 3145728 bytes each.
    QCOMPARE(progress.last(), (QPair<qint64, qint64>(data.size(), data.size())));
    // A missing file is a 404 reply, not a failure.
    const int missing = client.get(QStringLiteral("/update/versions/none.zip"));
    QTRY_VERIFY_WITH_TIMEOUT(finished.has(missing), Wait);
    QVERIFY(!finished.errorOf(missing));
    QCOMPARE(client.statusCode(), 404);
}

void TestHttpClient::targetFailures_data()
{
    QTest::addColumn<int>("size");
    // A file takes a small body into its buffer and fails only when the bytes go out.
    QTest::newRow("small body, held in the file's buffer") << 3;
    QTest::newRow("large body, written as it comes") << 1024 * 1024;
}

void TestHttpClient::targetFailures()
{
    QFETCH(int, size);
    // On Linux, writes to /dev/full fail as if the disk had no room left. The file is passed
    // closed, so the client opens it.
    QFile fullDisk(QStringLiteral("/dev/full"));
    if (!fullDisk.exists())
        QSKIP("no /dev/full here");
    HttpPeer peer;
    peer.setAnswer(QStringLiteral("/update/version.zip"), HttpPeer::Answer::text(QByteArray(size, 'v')));
    QVERIFY2(peer.start(), qPrintable(peer.errorText()));

    HttpClient client(peer.host(), peer.port());
    Finished finished;
    finished.attach(&client);
    const int id = client.get(QStringLiteral("/update/version.zip"), &fullDisk);
    QTRY_VERIFY_WITH_TIMEOUT(finished.has(id), Wait);
    // The body did not reach the disk: a failure, whatever the status.
    QVERIFY(finished.errorOf(id));
    QCOMPARE(client.error(), HttpClient::DeviceError);
    // The prefix has 26 characters, so a length above 27 asks for at least two characters of
    // reason after it.
    QVERIFY2(client.errorString().startsWith(QStringLiteral("Writing the reply failed: "))
                 && client.errorString().size() > 27,
             qPrintable(client.errorString()));
    // The peer answered with its default status, yet responseReady must not come when the body
    // could not be stored.
    QVERIFY(finished.ready.isEmpty());
}

void TestHttpClient::postsBytesAndFile()
{
    HttpPeer peer;
    // The third argument ties this answer to the POST method.
    peer.setAnswer(QStringLiteral("/public/send_log/"), HttpPeer::Answer::text("ok"), QStringLiteral("POST"));
    QVERIFY2(peer.start(), qPrintable(peer.errorText()));
    QTemporaryDir dir;
    // One repetition takes 31 bytes in UTF-8, as ñ and ú need two each, so the log has 31000
    // bytes. Content-Length has to count those bytes, not the characters.
    const QByteArray log = QByteArray("INFO - arranque\nINFO - ñandú\n").repeated(1000);
    QFile file(dir.filePath(QStringLiteral("pelmora.log")));
    QVERIFY(writeFile(file.fileName(), log));

    HttpClient client(peer.host(), peer.port());
    Finished finished;
    finished.attach(&client);
    QBuffer reply;
    reply.open(QIODevice::WriteOnly);
    // The client opens the closed file itself.
    const int fromFile = client.post(QStringLiteral("/public/send_log/"), &file, &reply);
    // Queued behind the file upload. If that failed, this one would be dropped and the wait below
    // would run out.
    const int fromBytes = client.post(QStringLiteral("/public/send_log/"), QByteArray("a=b"));
    QTRY_VERIFY_WITH_TIMEOUT(finished.has(fromBytes), Wait);
    QVERIFY(!finished.errorOf(fromFile));
    QVERIFY(!finished.errorOf(fromBytes));
    QCOMPARE(reply.data(), QByteArray("ok"));

    const QList<HttpPeer::Request> requests = peer.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).method, QStringLiteral("POST"));
    QCOMPARE(requests.at(0).path, QStringLiteral("/public/send_log/"));
    QVERIFY(requests.at(0).body == log);
    QCOMPARE(requests.at(0).header("Content-Length"), QByteArray::number(log.size()));
    QCOMPARE(requests.at(1).body, QByteArray("a=b"));

    // A source that cannot be read (a missing log) is still posted, with an empty body.
    QFile missing(dir.filePath(QStringLiteral("missing.log")));
    const int empty = client.post(QStringLiteral("/public/send_log/"), &missing);
    QTRY_VERIFY_WITH_TIMEOUT(finished.has(empty), Wait);
    // The unreadable source does not show in the error flag, so a caller who needs to know has to
    // check the file before posting.
    QVERIFY(!finished.errorOf(empty));
    QCOMPARE(peer.requests().size(), 3);
    QCOMPARE(peer.requests().at(2).method, QStringLiteral("POST"));
    QVERIFY(peer.requests().at(2).body.isEmpty());
}

void TestHttpClient::readyReadCarriesTheWholeReply()
{
    // The document grows to roughly 700 KB and reaches the client in many pieces; readyRead must
    // still come just once.
    QByteArray list = "<?xml version=\"1.0\"?>\n<filelist>";
    for (int i = 0; i < 20000; ++i)
        list += "<file name=\"f" + QByteArray::number(i) + ".png\" weight=\"12\"/>";
    list += "</filelist>\n";
    HttpPeer peer;
    HttpPeer::Answer answer = HttpPeer::Answer::text(list);
    answer.headers.append(qMakePair(QByteArray("X-Pelmora"), QByteArray("lista")));
    peer.setAnswer(QStringLiteral("/update/filelist.xml"), answer);
    peer.setAnswer(QStringLiteral("/update/missing.xml"), HttpPeer::Answer::text("<html>404</html>", 404));
    QVERIFY2(peer.start(), qPrintable(peer.errorText()));

    HttpClient client;
    // "Unknown error" is the text while nothing has failed, and it is the same after the
    // successful requests at the end. Test error() or the finished flag, not this text, to detect
    // a failure.
    QCOMPARE(client.errorString(), QStringLiteral("Unknown error"));
    QVERIFY(!client.lastResponse().isValid());
    Finished finished;
    finished.attach(&client);
    QStringList events;
    QList<QByteArray> bodies;
    // Inside this slot currentId() must still name the request that the reply belongs to, and
    // readAll() must give its whole body.
    connect(&client, &HttpClient::readyRead, this, [&](const HttpResponseHeader &response) {
        events.append(QStringLiteral("ready %1 %2").arg(client.currentId()).arg(response.statusCode()));
        bodies.append(client.readAll());
        // Header names are looked up without regard to case, as it was sent as "X-Pelmora". The
        // 404 answer lacks it, which gives an empty string.
        QCOMPARE(response.value("x-pelmora"), response.statusCode() == 200 ? QStringLiteral("lista") : QString());
        QVERIFY(response.hasKey("Content-Length"));
    });
    // The flag is written as 0 or 1, so "finished 5 0" would be request 5 ending without an error.
    connect(&client, &HttpClient::requestFinished, this,
            [&](int id, bool error) { events.append(QStringLiteral("finished %1 %2").arg(id).arg(error)); });

    const int hostId = client.setHost(peer.host(), peer.port());
    const int listId = client.get(QStringLiteral("/update/filelist.xml"));
    const int missingId = client.get(QStringLiteral("/update/missing.xml"));
    QBuffer target;
    // The same document goes into a device this time, which has to silence readyRead for this
    // request.
    const int intoDevice = client.get(QStringLiteral("/update/filelist.xml"), &target);
    QTRY_VERIFY_WITH_TIMEOUT(finished.has(intoDevice), Wait);

    // Once per reply, the whole body at hand, before the request's end; none for the host
    // request and none when a device takes the body.
    QCOMPARE(events, (QStringList{QStringLiteral("finished %1 0").arg(hostId),
                                  QStringLiteral("ready %1 200").arg(listId),
                                  QStringLiteral("finished %1 0").arg(listId),
                                  QStringLiteral("ready %1 404").arg(missingId),
                                  QStringLiteral("finished %1 0").arg(missingId),
                                  QStringLiteral("finished %1 0").arg(intoDevice)}));
    QCOMPARE(bodies.size(), 2);
    QVERIFY(bodies.at(0) == list);
    QCOMPARE(bodies.at(1), QByteArray("<html>404</html>"));
    QVERIFY(target.data() == list);
    // The reply before this one was a 404, so 200 here shows that lastResponse() also follows a
    // request whose body went into a device.
    QCOMPARE(client.lastResponse().statusCode(), 200);
    QCOMPARE(client.lastResponse().value("X-Pelmora"), QStringLiteral("lista"));
    QCOMPARE(client.errorString(), QStringLiteral("Unknown error"));
}

void TestHttpClient::namesWithHashAndSpaces()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("cliparts")));
    // Each odd character tests the encoding: an unencoded # starts a fragment, blanks are not
    // allowed in a request path, and %.p is not a valid escape.
    const QString name = QString::fromUtf8("foto #1 de ñandú%.png");
    QVERIFY(writeFile(dir.filePath(QStringLiteral("cliparts/") + name), "png bytes"));
    // A decoy under the name left when the path is cut at the #. That mistake would then return
    // "wrong file" with status 200 and be caught by the body check.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("cliparts/foto ")), "wrong file"));
    HttpPeer peer;
    peer.serveFolder(QStringLiteral("/update/"), dir.path());
    QVERIFY2(peer.start(), qPrintable(peer.errorText()));

    HttpClient client(peer.host(), peer.port());
    Finished finished;
    finished.attach(&client);
    // As the asset downloader builds it: "/update/", the folder and the name, unencoded.
    const int id = client.get(QStringLiteral("/update/cliparts/") + name);
    QTRY_VERIFY_WITH_TIMEOUT(finished.has(id), Wait);
    QVERIFY(!finished.errorOf(id));
    // value(0) gives an empty request when the peer received none, so building the failure message
    // does not index into an empty list.
    QVERIFY2(client.statusCode() == 200, qPrintable(peer.requests().value(0).path));
    QCOMPARE(client.readAll(), QByteArray("png bytes"));
}

// Supplies a QCoreApplication without a GUI; the QTRY waits above run on its event loop.
QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
