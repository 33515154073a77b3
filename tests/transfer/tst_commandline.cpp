/*
 * Runs the Dokari command line in two ways: by calling parseArguments() inside the test process,
 * and by starting the built program as a child whose exit code and output are checked. Runs inside
 * the process leave their objects in the shared orderUploader and startedJobs, which cleanup()
 * empties, while a Session shows which ends and message boxes a run caused. Where a server takes
 * part, it is started first and the arguments are parsed or the child launched afterwards. Network
 * work then goes on in the event loop, so the tests wait for a state, a request or a file, with
 * Wait as the limit.
 */
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>

#include "commandline.h"
#include "dokaridir.h"
#include "dokaridown.h"
#include "dokaripdf.h"
#include "dokarisoft.h"
#include "ftpclient.h"
#include "packagelock.h"
#include "mirrorfixture.h"
#include "transfertestsupport.h"

using namespace TransferTestSupport;

namespace {

// The second field, 00000345, is the order number that killedDuringThePollLosesNothing() answers
// for under "/public/getstatus/345/", there without its leading zeros. Change the two together.
const QString PackageName =
    QStringLiteral("00012_00000345_0a1b2c3d_Abcdefghij0123456789Abcdefghij0123456789Abcdefghij");

// Compared whole, both with helpText() and with what the child prints, so a changed space or line
// end in the help has to be repeated here.
const char *const ExpectedHelp = "Help:\n"
                                 "\t-s                    Update software.\n"
                                 "\t-d                    Update files .xml and resources.\n"
                                 "\t-ch                   Check the output files.\n"
                                 "\t-c                    Mirror cliparts of server.\n"
                                 "\t-l                    Mirror layouts of server.\n"
                                 "\t-g                    Mirror backgrounds of server.\n"
                                 "\t-b                    Mirror borders of server.\n"
                                 "\t-t                    Mirror templates of server.\n"
                                 "\t-p                    Mirror products of server.\n"
                                 "\t-a [user]:[pass]      User and pass for FTP.\n"
                                 "\t-f [file]             Send file to ftpServer.\n"
                                 "\t-help                 Show this help.\n";

// The local package and the server's copy in the programs' folder, as "-d" leaves them, with
// "lista.xml" as the list.
bool writePackages(const QString &programs, const QString &serverPelmora, const QString &serverExtra = QString())
{
    // The second package is built only if the first one succeeded. The local version is fixed at
    // 2.1 and the 1.4 is the same in both, so serverPelmora alone decides whether the versions
    // differ: "2.1" makes them equal, "2.2" gives "-s" something to fetch.
    return buildPackage(programs + QStringLiteral("pelmora.rcc"),
                        MirrorFixture::packageXml(QStringLiteral("2.1"), QStringLiteral("1.4"), QStringLiteral("lista.xml")))
        && buildPackage(programs + QStringLiteral("pelmoraserv.rcc"),
                        MirrorFixture::packageXml(serverPelmora, QStringLiteral("1.4"), QStringLiteral("lista.xml"),
                                                  serverExtra));
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot after each test function, and after each row of a test that has a
    // "_data" slot, so rows do not see one another's jobs or settings.
    void cleanup();

    void helpIsPrintedExactlyAndEndsTheRun();
    void aRunThatCannotGoOnSaysWhyAndEnds_data();
    void aRunThatCannotGoOnSaysWhyAndEnds();
    void wordsThatAreNoOptionIdle();
    void accountValueTakesUserAndPasswordFromTheFirstFields();
    void jobsStartTheirFirstRequest_data();
    void jobsStartTheirFirstRequest();
    void aLinkPlantedAtADownloadIsNotWrittenThrough_data();
    void aLinkPlantedAtADownloadIsNotWrittenThrough();
    void killedDuringThePollLosesNothing();
    void aPackageAnotherRunSendsEndsTheRunAtOnce();
};

// Undoes what a run in this process leaves in globals and in the environment. A host that stayed
// set would reach later tests and the children they start, which inherit this environment, and the
// rows that expect a message about a missing server would no longer get it.
void TestCommandLine::cleanup()
{
    delete orderUploader;
    // Several tests take a null orderUploader as proof that no sending was begun, and the next
    // cleanup() deletes it again, which does nothing on null.
    orderUploader = nullptr;
    // qDeleteAll() leaves the dead pointers in the list. Without the clear() after it the next
    // cleanup() would delete them twice, and the checks for exactly one started job would count
    // them.
    qDeleteAll(startedJobs);
    startedJobs.clear();
    for (const char *name : {"PELMORA_WEB_HOST", "PELMORA_ORDERFTP_HOST", "PELMORA_ORDERFTP_USER",
                             "PELMORA_ORDERFTP_PASSWORD"})
        qunsetenv(name);
}

void TestCommandLine::helpIsPrintedExactlyAndEndsTheRun()
{
    QCOMPARE(helpText(), QString::fromUtf8(ExpectedHelp));
    Session session;
    // The first word is the program's own name, as in argv. "-help" gives false here, whereas a
    // run that ends with a complaint still gives true, as aRunThatCannotGoOnSaysWhyAndEnds()
    // checks.
    QCOMPARE(parseArguments({QStringLiteral("Dokari"), QStringLiteral("-help"), QStringLiteral("-f"),
                             QStringLiteral("x")}),
             false);
    QVERIFY(!orderUploader); // nothing after "-help" is looked at

    QProcess dokari;
    dokari.setWorkingDirectory(session.programsDir());
    dokari.start(QStringLiteral(DOKARI_PROGRAM), {QStringLiteral("-help")});
    QVERIFY(dokari.waitForFinished(Wait));
    // The exit status is compared before the exit code because the code means something only after
    // a normal exit, not after a crash.
    QCOMPARE(dokari.exitStatus(), QProcess::NormalExit);
    QCOMPARE(dokari.exitCode(), 0);
    QCOMPARE(dokari.readAllStandardOutput(), QByteArray(ExpectedHelp));
}

// "arguments" leaves out the program's name, which the test adds for parseArguments() and QProcess
// supplies by itself. "printed" is compared as bytes, so the "ñ" depends on this source being
// stored as UTF-8.
void TestCommandLine::aRunThatCannotGoOnSaysWhyAndEnds_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("printed");
    QTest::newRow("-f last") << QStringList{"-f"} << QByteArray("-f necesita un fichero\n");
    QTest::newRow("-a last") << QStringList{"-a"} << QByteArray("-a necesita usuario:contraseña\n");
    QTest::newRow("-a without colon") << QStringList{"-a", "pelmora"} << QByteArray("-a necesita usuario:contraseña\n");
    // Both versions may even be equal: without the server nothing can be compared.
    QTest::newRow("-s without a software host") << QStringList{"-s"}
                                                << QByteArray("No hay servidor de descargas configurado.\n");
    QTest::newRow("-c without a content host") << QStringList{"-c"}
                                               << QByteArray("No hay servidor de contenidos configurado.\n");
    QTest::newRow("-d without a content host") << QStringList{"-d"}
                                               << QByteArray("No hay servidor de contenidos configurado.\n");
    // "-a" finds no account in the word that follows, and "-s" still counts as an option of its
    // own: its message is the last one printed. Although both complain, the run may end just once.
    QTest::newRow("two of them") << QStringList{"-a", "-s"}
                                 << QByteArray("No hay servidor de descargas configurado.\n");
}

// Takes every row through parseArguments() and then through the built program. The first shows
// that nothing was started and how the run ended, the second that the message is printed and the
// process really exits.
void TestCommandLine::aRunThatCannotGoOnSaysWhyAndEnds()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, printed);
    Session session;
    // Both packages are present and have equal versions, so neither a missing package nor a
    // difference between them explains the outcome.
    QVERIFY(writePackages(session.programsDir() + QLatin1Char('/'), QStringLiteral("2.1")));
    QVERIFY(parseArguments(QStringList{QStringLiteral("Dokari")} + arguments));
    QVERIFY(!orderUploader);
    // The whole list is compared: an end asked for twice would give {0, 0} and fail, as would an
    // end with another code.
    QCOMPARE(session.ends, QList<int>{0});

    QProcess dokari;
    dokari.setWorkingDirectory(session.programsDir());
    dokari.start(QStringLiteral(DOKARI_PROGRAM), arguments);
    QVERIFY(dokari.waitForFinished(Wait));
    QCOMPARE(dokari.exitStatus(), QProcess::NormalExit);
    QCOMPARE(dokari.exitCode(), 0);
    // Compares the end of the output, since other lines may come before the message. The expected
    // text is shown when the check fails.
    QVERIFY2(dokari.readAllStandardOutput().endsWith(printed), qPrintable(QString::fromUtf8(printed)));
}

// An unknown option, a bare word and a call without arguments are all accepted and none of them
// ends the run. Both calls share one Session, so the last check covers the two together.
void TestCommandLine::wordsThatAreNoOptionIdle()
{
    Session session;
    QVERIFY(parseArguments({QStringLiteral("Dokari"), QStringLiteral("-x"), QStringLiteral("fichero")}));
    QVERIFY(session.ends.isEmpty());
    QVERIFY(parseArguments({QStringLiteral("Dokari")}));
    QVERIFY(session.ends.isEmpty());
}

// The value is split at its colons: "otra:clave:resto" gives the user "otra" and the password
// "clave", and "resto" is dropped. The server knows just that pair, so a password read as
// "clave:resto" would be refused and LoggedIn never reached.
void TestCommandLine::accountValueTakesUserAndPasswordFromTheFirstFields()
{
    Session session;
    QTemporaryDir home;
    FtpPeer ftp;
    ftp.addUser(QStringLiteral("otra"), QStringLiteral("clave"), home.path());
    QVERIFY2(ftp.start(), qPrintable(ftp.errorText()));
    // The port is asked for once start() has succeeded, and the variable has to be set before
    // parseArguments() creates the uploader that connects to it.
    qputenv("PELMORA_ORDERFTP_HOST", QStringLiteral("127.0.0.1:%1").arg(ftp.port()).toUtf8());
    QVERIFY(parseArguments({QStringLiteral("Dokari"), QStringLiteral("-a"), QStringLiteral("otra:clave:resto")}));
    QVERIFY(orderUploader);
    QTRY_COMPARE_WITH_TIMEOUT(orderUploader->ftpClient()->state(), FtpClient::LoggedIn, Wait);
    // Nothing to send: the run ends after the login's reply.
    QTRY_COMPARE_WITH_TIMEOUT(session.ends, QList<int>{0}, Wait);
}

// The string literals become QString values when streamed into a row, which matches the column
// types. "-p" is the one option that begins with a product file instead of the list or an archive,
// because it works from the list already on disk.
void TestCommandLine::jobsStartTheirFirstRequest_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("firstRequest");
    QTest::newRow("-s") << "-s" << "/update/versions/pelmora_2.2.zip";
    QTest::newRow("-c") << "-c" << "/update/lista.xml";
    QTest::newRow("-l") << "-l" << "/update/lista.xml";
    QTest::newRow("-g") << "-g" << "/update/lista.xml";
    QTest::newRow("-b") << "-b" << "/update/lista.xml";
    QTest::newRow("-t") << "-t" << "/update/lista.xml";
    QTest::newRow("-p") << "-p" << "/update/products/albums/clasico/cover.jpg";
    QTest::newRow("-d") << "-d" << "/update/lista.xml";
}

// Starts one job per row and looks at nothing but the first path the server is asked for, which
// shows that the option led to the right job with the right names.
void TestCommandLine::jobsStartTheirFirstRequest()
{
    QFETCH(QString, option);
    QFETCH(QString, firstRequest);
    Session session;
    MirrorFixture::Server server;
    QVERIFY2(server.start(), qPrintable(server.peer().errorText()));
    const QString programs = session.programsDir() + QLatin1Char('/');
    // The server's 2.2 against the local 2.1 makes "-s" ask for pelmora_2.2.zip. The list's name
    // in the packages, lista.xml, is where "/update/lista.xml" comes from.
    QVERIFY(writePackages(programs, QStringLiteral("2.2")));
    // Read by "-p": the group "albums", the name "clasico" and the file "cover.jpg" add up to
    // "/update/products/albums/clasico/cover.jpg".
    QVERIFY(MirrorFixture::writeFile(programs + QStringLiteral("lista.xml"),
                                     "<filelist><products><albums><p><nombre>clasico</nombre>"
                                     "<images><f name=\"cover.jpg\"/></images></p></albums></products></filelist>"));

    QVERIFY(parseArguments({QStringLiteral("Dokari"), option}));
    QCOMPARE(startedJobs.size(), 1);
    QVERIFY(server.peer().waitForRequests(1, Wait));
    QCOMPARE(server.peer().requests().first().path, firstRequest);
    // None of these jobs ends the run while its transfer is under way.
    QVERIFY(session.ends.isEmpty());
}

void TestCommandLine::aLinkPlantedAtADownloadIsNotWrittenThrough_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("linked"); // a name in the programs' folder, planted as a link out of it
    QTest::newRow("-c, the file list") << "-c" << "lista.xml";
    QTest::newRow("-d, a data file") << "-d" << "api.xml";
    QTest::newRow("-d, the server's package") << "-d" << "pelmoraserv.rcc";
    QTest::newRow("-s, a new version") << "-s" << "pelmora.new";
    QTest::newRow("-s, the local package") << "-s" << "pelmora.rcc";
}

// Puts a link in place of one file in the programs' folder, lets a job run to its end against a
// server that has everything it asks for, and then checks both sides: the file behind the link
// keeps its bytes, and the link is still a link.
void TestCommandLine::aLinkPlantedAtADownloadIsNotWrittenThrough()
{
    QFETCH(QString, option);
    QFETCH(QString, linked);
    Session session;
    MirrorFixture::Server server;
    QVERIFY2(server.start(), qPrintable(server.peer().errorText()));
    const QString programs = session.programsDir() + QLatin1Char('/');
    // The designer's version differs only when the new version is the link's target.
    const QString serverVersion = linked == QLatin1String("pelmora.new") ? QStringLiteral("2.2") : QStringLiteral("2.1");
    // The extra element makes the server's package differ from the local one even when both say
    // 2.1. Otherwise a write through the link at pelmora.rcc could leave equal bytes and pass
    // unnoticed.
    QVERIFY(writePackages(programs, serverVersion, QStringLiteral("<servidor/>")));
    QVERIFY(QFile::copy(programs + QStringLiteral("pelmoraserv.rcc"), server.path(QStringLiteral("pelmoraserv.rcc"))));
    const QByteArray list = "<filelist><cliparts name=\"cliparts\"><file name=\"a.png\" weight=\"1\"/></cliparts></filelist>";
    for (const char *name : {"lista.xml", "version.xml", "api.xml", "drs.xml"})
        QVERIFY(server.put(QLatin1String(name), list));
    QVERIFY(server.put(QStringLiteral("cliparts/a.png"), "a"));
    // The body is 4 + 26 + 4 + 18 = 52 bytes: two ZIP signatures, each followed by zeros.
    QVERIFY(server.put(QStringLiteral("versions/pelmora_2.2.zip"),
                       QByteArray("PK\x03\x04", 4) + QByteArray(26, '\0') + QByteArray("PK\x05\x06", 4)
                           + QByteArray(18, '\0')));

    // The file outside, and the link to it where the download lands. The local package keeps
    // working through its link.
    QTemporaryDir outside;
    const QString victim = outside.filePath(QStringLiteral("victim"));
    if (linked == QLatin1String("pelmora.rcc"))
        QVERIFY(QFile::rename(programs + linked, victim));
    else
        QVERIFY(MirrorFixture::writeFile(victim, "outside the programs' folder"));
    // The result is not checked because most rows have nothing there yet. pelmoraserv.rcc does
    // exist, and QFile::link() does not replace an existing file.
    QFile::remove(programs + linked);
    QVERIFY(QFile::link(victim, programs + linked));
    const QByteArray before = MirrorFixture::readFile(victim);

    QVERIFY(parseArguments({QStringLiteral("Dokari"), option}));
    QCOMPARE(startedJobs.size(), 1);
    QObject *job = startedJobs.first();
    // The job's class decides how its end is seen: two classes offer isDone(), the other one emits
    // finishDownload(). A spy records only what is emitted after it was made, so a run that has
    // already ended inside parseArguments() is not waited for.
    if (auto *dir = qobject_cast<DokariDir *>(job)) {
        QTRY_VERIFY_WITH_TIMEOUT(dir->isDone(), Wait);
    } else if (auto *down = qobject_cast<DokariDown *>(job)) {
        QTRY_VERIFY_WITH_TIMEOUT(down->isDone(), Wait);
    } else if (session.ends.isEmpty()) {
        QSignalSpy finished(job, SIGNAL(finishDownload(QString)));
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), Wait);
    }
    // Keeps the event loop turning a little longer, so that work a job still does after reporting
    // its end is over before the files are compared.
    QTest::qWait(100);

    QCOMPARE(MirrorFixture::readFile(victim), before);
    // Needed beside the comparison above: a link replaced by an ordinary file would also leave the
    // victim untouched.
    QVERIFY(QFileInfo(programs + linked).isSymLink());
}

// Kills a sending child after the upload but before the order is confirmed, then plays the next
// start in this process. The package must still be in the temporary folder and be offered again.
void TestCommandLine::killedDuringThePollLosesNothing()
{
    Session session;
    OrderService service;
    service.http.setAnswers(QStringLiteral("/public/getstatus/345/"), {HttpPeer::Answer::text("no recibido")});
    QVERIFY(service.start());
    // 300 * 1024 = 307200 bytes. The exact size is what tells a finished upload from one still
    // growing in the server's folder.
    const QByteArray data(300 * 1024, 'p');
    const QString package = session.writePackage(PackageName, data);

    QProcess dokari;
    dokari.setProcessEnvironment(service.environment());
    dokari.setWorkingDirectory(session.programsDir());
    dokari.setStandardOutputFile(session.programsDir() + QStringLiteral("/Dokari.log"), QIODevice::Append);
    dokari.start(QStringLiteral(DOKARI_PROGRAM), {QStringLiteral("-f"), package});
    QVERIFY(dokari.waitForStarted(Wait));
    // Uploaded whole: the run now waits for its first order-state request.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(service.home.filePath(PackageName)).size() == data.size(), Wait);
    QVERIFY(PackageLock::isHeldByUpload(PackageName));
    // kill() gives the child no chance to tidy up, so its lock stays on disk. Waiting for the end
    // matters: until then the process could still count as alive and its lock as held.
    dokari.kill();
    QVERIFY(dokari.waitForFinished(Wait));

    QVERIFY(QFile::exists(session.tmpPath(PackageName)));
    // The next start's check offers it, though the killed run left its lock behind.
    session.answers = {QStringLiteral("Más tarde")};
    checkPendingOrders(readEndpoints());
    QCOMPARE(session.boxes.size(), 1);
    QCOMPARE(session.boxes.first().title, QStringLiteral("Envio pendiente"));
    QVERIFY(QFile::exists(session.tmpPath(PackageName)));
}

// Here the lock belongs to a living process, this one, so it is not a leftover that may be taken
// over. Both a run inside the process and a child must give way to it.
void TestCommandLine::aPackageAnotherRunSendsEndsTheRunAtOnce()
{
    Session session;
    OrderService service;
    QVERIFY(service.start());
    service.exportSettings();
    const QString package = session.writePackage(PackageName);
    // The other run, alive, holds the package.
    QLockFile held(PackageLock::lockPath(PackageName));
    // A timeout of 0 tries once without waiting; nobody else should hold the lock yet.
    QVERIFY(held.tryLock(0));

    QVERIFY(parseArguments({QStringLiteral("Dokari"), QStringLiteral("-f"), package}));
    // Compared without waiting: the end must already be recorded when parseArguments() returns.
    QCOMPARE(session.ends, QList<int>{0});
    QVERIFY(session.boxes.isEmpty());

    QProcess dokari;
    dokari.setProcessEnvironment(service.environment());
    dokari.setWorkingDirectory(session.programsDir());
    dokari.start(QStringLiteral(DOKARI_PROGRAM), {QStringLiteral("-f"), package});
    QVERIFY(dokari.waitForFinished(Wait));
    QCOMPARE(dokari.exitStatus(), QProcess::NormalExit);
    QCOMPARE(dokari.exitCode(), 0);
    QVERIFY(dokari.readAllStandardOutput().contains("El fichero ya se esta enviando: " + package.toUtf8() + "\n"));
    // Neither run sent anything, and the other run's lock is its own.
    QVERIFY(!service.ftp.commandsReceived().contains(QStringLiteral("plain STOR")));
    QVERIFY(QFile::exists(session.tmpPath(PackageName)));
    // isLocked() knows only what this object believes, so the lock file itself is looked for as
    // well: a run that deleted it would be caught there.
    QVERIFY(held.isLocked());
    QVERIFY(QFile::exists(PackageLock::lockPath(PackageName)));
}

// Supplies main() with the application object and event loop that the waits need. The .moc include
// has to stay because a class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
