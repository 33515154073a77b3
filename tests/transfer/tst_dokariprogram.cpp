/*
 * Starts the built program through an outer script and judges a run by the lines the script prints
 * and by what is left on disk or has reached the local servers. Each test writes its packages into
 * a Session, hands drive() the box it expects with the button to press, and wants exactly one BOX
 * line followed by EXIT 0. An OrderService has to be given its answers and be started before
 * drive(), because the program under test is a separate process and learns the addresses only from
 * the environment it is started with.
 */
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTcpServer>

#include "transfertestsupport.h"

using namespace TransferTestSupport;

namespace {

// The second field, 00000345, is the number that the status path /public/getstatus/345/ carries
// without its zeros, so the name and the prepared answers below have to change together.
const QString PackageName =
    QStringLiteral("00012_00000345_0a1b2c3d_Abcdefghij0123456789Abcdefghij0123456789Abcdefghij");

} // namespace

// The built Dokari from the assembled programs' folder, driven under a virtual display through
// the accessibility interface, as a user answers its boxes.
class TestDokariProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void uploadIsConfirmedAndTheUserDismissesTheBox();
    void pendingPackageIsDiscarded();
    void aResendAfterTheServerClosedTheSessionIsConfirmed();
    void aCancelledConnectionQuestionLeavesNoLock();

private:
    // Runs the driver script; its lines ("BOX ...", "EXIT ...").
    QStringList drive(const Session &session, const QStringList &answers, const QStringList &arguments,
                      const QProcessEnvironment &environment, int timeoutSeconds);
};

// A skip raised here passes over all the test functions, and a failed check here keeps them from
// running too. Missing tools of the machine lead to a skip, a missing built program to a failure.
void TestDokariProgram::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty()
        || !QFileInfo::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")))
        QSKIP("xvfb-run, dbus-run-session or at-spi2-core is missing (tools/install-deps installs them)");
    QProcess probe;
    // The interpreter path is the one drive() uses, since pyatspi may be installed for one Python
    // and not for another.
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
    // waitForFinished() is also false when the process could not be started, so a machine without
    // this interpreter is skipped just like one where the import ends with a non-zero exit code.
    if (!probe.waitForFinished(Wait) || probe.exitCode() != 0)
        QSKIP("python3-pyatspi is missing (tools/install-deps installs it)");
    QVERIFY(QFileInfo(QStringLiteral(DOKARI_PROGRAM)).isExecutable());
}

// Nests three commands: xvfb-run gives the display, dbus-run-session a message bus of its own, and
// Python runs the script inside both. An answer reads "box=button", as in "Envio
// pendiente=Descartar"; the matching output line begins with the box and ends with the button,
// separated by "|".
QStringList TestDokariProgram::drive(const Session &session, const QStringList &answers,
                                     const QStringList &arguments, const QProcessEnvironment &environment,
                                     int timeoutSeconds)
{
    QProcess driver;
    driver.setProcessEnvironment(environment);
    // Error output of the whole chain goes straight to the test's own, which keeps it out of the
    // standard output that the callers count line by line.
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Other test runs on this machine start virtual displays too: the search for a free one
    // starts at a number of this run's own, so two runs rarely race for the same display.
    const QString firstDisplay = QString::number(200 + QCoreApplication::applicationPid() % 600);
    // Process id 12345 gives 200 + 345 = 545, and the start number stays within 200 to 799; -a
    // lets xvfb-run move on when a display is taken. The second "--" marks where the answers end,
    // because their number varies and the program's own arguments follow.
    driver.start(QStringLiteral("xvfb-run"),
                 QStringList{QStringLiteral("-a"), QStringLiteral("-n"), firstDisplay, QStringLiteral("dbus-run-session"),
                             QStringLiteral("--"),
                             QStringLiteral("/usr/bin/python3"), QStringLiteral(DOKARI_DRIVER),
                             QStringLiteral(DOKARI_PROGRAM), session.programsDir(), QString::number(timeoutSeconds)}
                     + answers + QStringList{QStringLiteral("--")} + arguments);
    // Waits 30 s longer than the limit given to the script, so 120 becomes 150000 ms and the
    // script has time to report before it is killed. A chain that could not be started ends up
    // here as well. The single line returned fails the callers' check for two lines, which then
    // prints it.
    if (!driver.waitForFinished((timeoutSeconds + 30) * 1000)) {
        driver.kill();
        driver.waitForFinished(Wait);
        return {QStringLiteral("driver did not end")};
    }
    // Empty parts are dropped because the newline after the last line would otherwise count as a
    // third entry.
    return QString::fromUtf8(driver.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestDokariProgram::uploadIsConfirmedAndTheUserDismissesTheBox()
{
    Session session;
    OrderService service;
    // The answers are used in turn: the first leaves the order unconfirmed, so the program has to
    // ask once more before it may show the success box.
    service.http.setAnswers(QStringLiteral("/public/getstatus/345/"),
                            {HttpPeer::Answer::text("no recibido"), HttpPeer::Answer::text("recibido")});
    QVERIFY(service.start());
    const QByteArray data(512 * 1024, 'a');
    const QString package = session.writePackage(PackageName, data);

    // The program's own intervals: 30 s to the first request, 10 s to the next.
    const QString success = QStringLiteral("Pelmora, ha finalizado de transferir su álbum a la imprenta.");
    const QStringList lines = drive(session, {success + QStringLiteral("=OK")}, {QStringLiteral("-f"), package},
                                    service.environment(), 120);
    // On failure the message joins the driver's lines with the session's log, since the output
    // alone seldom tells why a box did not come.
    QVERIFY2(lines.size() == 2, qPrintable(lines.join(u'\n') + QLatin1Char('\n') + session.log()));
    QVERIFY2(lines.at(0).startsWith(QStringLiteral("BOX ") + success + QLatin1Char('|')), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(0).contains(QStringLiteral("En breves instantes recibirá un correo")), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(0).endsWith(QStringLiteral("127.0.0.1|OK")), qPrintable(lines.at(0)));
    QCOMPARE(lines.at(1), QStringLiteral("EXIT 0"));

    QVERIFY(!QFile::exists(session.tmpPath(PackageName)));
    QVERIFY(service.stored(PackageName) == data);
    // Exactly two requests show that the program kept asking after "no recibido" and stopped at
    // "recibido".
    QCOMPARE(service.http.requests().size(), 2);
    QFile log(session.programsDir() + QStringLiteral("/Dokari.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray printed = log.readAll();
    QVERIFY2(printed.contains("Logeado\n") && printed.contains("->Archivo Enviado Correctamente\n"),
             printed.constData());
    // Checked after the two expected lines were found, so an empty log cannot make this pass.
    QVERIFY(!printed.contains("clave-pedidos"));
}

void TestDokariProgram::pendingPackageIsDiscarded()
{
    Session session;
    // A print file of an interrupted packing, listed before the package, goes too.
    session.writePackage(QStringLiteral("00001_x_album.pdf"));
    session.writePackage(PackageName);
    // No OrderService is started here: discarding has to work without an order server.
    const QStringList lines = drive(session, {QStringLiteral("Envio pendiente=Descartar")}, {QStringLiteral("-ch")},
                                    QProcessEnvironment::systemEnvironment(), 60);
    QVERIFY2(lines.size() == 2, qPrintable(lines.join(u'\n') + QLatin1Char('\n') + session.log()));
    QVERIFY2(lines.at(0).startsWith(QStringLiteral("BOX Envio pendiente|Pelmora ha detectado un pedido pendiente")),
             qPrintable(lines.at(0)));
    QVERIFY2(lines.at(0).endsWith(QStringLiteral("|Descartar")), qPrintable(lines.at(0)));
    QCOMPARE(lines.at(1), QStringLiteral("EXIT 0"));
    QVERIFY(QDir(session.tmpPath(QString())).entryList(QDir::Files).isEmpty());
}

void TestDokariProgram::aResendAfterTheServerClosedTheSessionIsConfirmed()
{
    Session session;
    OrderService service;
    // The server closes a session idle for 2 s, long before the service asks for the package again.
    service.ftp.setIdleTimeout(2);
    // The first answer makes the program send the package again, the second confirms it. About 30
    // s lie before the first request, so the 2 s session is long gone when the resend starts.
    service.http.setAnswers(QStringLiteral("/public/getstatus/345/"),
                            {HttpPeer::Answer::text("error"), HttpPeer::Answer::text("recibido")});
    QVERIFY(service.start());
    const QByteArray data(256 * 1024, 'e');
    const QString package = session.writePackage(PackageName, data);

    // The program's own intervals: 30 s to the first request, 30 s again after the resend.
    const QString success = QStringLiteral("Pelmora, ha finalizado de transferir su álbum a la imprenta.");
    const QStringList lines = drive(session, {success + QStringLiteral("=OK")}, {QStringLiteral("-f"), package},
                                    service.environment(), 150);
    QVERIFY2(lines.size() == 2, qPrintable(lines.join(u'\n') + QLatin1Char('\n') + session.log()));
    QVERIFY2(lines.at(0).startsWith(QStringLiteral("BOX ") + success + QLatin1Char('|')), qPrintable(lines.at(0)));
    QCOMPARE(lines.at(1), QStringLiteral("EXIT 0"));
    // One STOR for the first transfer and one for the resend; comparing the stored bytes
    // afterwards shows that the second transfer is whole.
    QCOMPARE(service.ftp.commandsReceived().filter(QStringLiteral("STOR")).size(), 2);
    QVERIFY(service.stored(PackageName) == data);
    QVERIFY(!QFile::exists(session.tmpPath(PackageName)));
}

void TestDokariProgram::aCancelledConnectionQuestionLeavesNoLock()
{
    Session session;
    const QString package = session.writePackage(PackageName);
    // An order server nobody answers: the reconnections fail until the question comes.
    QTcpServer closed;
    // Port 0 lets the system choose a free port. Listening for a moment is only a way to learn
    // such a number.
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PELMORA_ORDERFTP_HOST"), QStringLiteral("127.0.0.1:%1").arg(closed.serverPort()));
    environment.insert(QStringLiteral("PELMORA_WEB_HOST"), QStringLiteral("127.0.0.1:%1").arg(closed.serverPort()));
    // Closed after the port has been read, as serverPort() returns 0 once the server no longer
    // listens, and before the program starts, as a listening socket would let connections be
    // established instead of refusing them.
    closed.close();

    const QStringList lines = drive(session, {QStringLiteral("Error de conexión=Cancelar")},
                                    {QStringLiteral("-f"), package}, environment, 60);
    QVERIFY2(lines.size() == 2, qPrintable(lines.join(u'\n') + QLatin1Char('\n') + session.log()));
    QVERIFY2(lines.at(0).startsWith(QStringLiteral("BOX Error de conexión|Pelmora no puede conectarse")),
             qPrintable(lines.at(0)));
    QVERIFY2(lines.at(0).endsWith(QStringLiteral("|Cancelar")), qPrintable(lines.at(0)));
    QCOMPARE(lines.at(1), QStringLiteral("EXIT 0"));
    // The package is given up, and no lock is left for the next start's check.
    QVERIFY(!QFile::exists(session.tmpPath(PackageName)));
    // Hidden files are included because a lock whose name begins with a dot would otherwise go
    // unnoticed.
    QCOMPARE(QDir(session.programsDir()).entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden),
             QStringList());
}

QTEST_MAIN(TestDokariProgram)
#include "tst_dokariprogram.moc"
