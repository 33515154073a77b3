#include <QProcess>
#include <QtTest>

#include "ftppeer.h"
#include "standins.h"

using namespace StandIns;

namespace {

// A newer designer on the update server: a stand-in that records its start.
const char newDesignerScript[] = "#!/bin/sh\necho nuevo >> designer.calls\n";

QDateTime at(int year)
{
    return QDateTime(QDate(year, 6, 1), QTime(12, 0), Qt::UTC);
}

bool copyExecutable(const QString &from, const QString &to)
{
    return QFile::copy(from, to)
        && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// The built Velanto, started as a user starts it, under a virtual display, answered through the
// accessibility interface. The update road: the offer, the download, the hand-over to rAll.sh at
// the next start, the "-ok" run that reports the finished update, starts the updated designer and
// ends with it. A set rAll.sh cannot put in place: the old files stay, the user is told, the old
// designer starts. A designer that cannot be started: the user is told and the run ends.
class TstVelantoProgram : public QObject
{
    Q_OBJECT

private slots:
    void roads_data();
    void roads();
};

void TstVelantoProgram::roads_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("from the offer to the restart") << "update";
    QTest::newRow("a set that cannot be installed") << "failed-install";
    QTest::newRow("no designer to start") << "no-designer";
}

void TstVelantoProgram::roads()
{
    QFETCH(QString, road);
    QTemporaryDir programs;
    QTemporaryDir serverHome;
    const QString folder = programs.path();
    QVERIFY(copyExecutable(QStringLiteral(VELANTO_PROGRAMS_DIR "/Velanto"), folder + "/Velanto"));
    QVERIFY(copyExecutable(QStringLiteral(VELANTO_PROGRAMS_DIR "/rAll.sh"), folder + "/rAll.sh"));
    if (road != "no-designer") {
        QVERIFY(writeFile(folder + "/Pelmora", designerScript, true));
        QVERIFY(FtpPeer::setModificationTime(folder + "/Pelmora", at(2020)));
    }
    QVERIFY(writeFile(folder + "/Dokari", dokariScript, true));
    QVERIFY(writeFile(folder + "/config.cfg", config(road == "update" ? "1" : "0", "0")));
    QVERIFY(QDir(folder).mkpath("templates"));
    QVERIFY(writeFile(folder + "/templates/t.pmd", "plantilla antigua"));
    QVERIFY(FtpPeer::setModificationTime(folder + "/templates/t.pmd", at(2020)));
    if (road == "failed-install") {
        // A new designer, and a file where the programs' folder holds a folder.
        QVERIFY(writeFile(folder + "/update/Pelmora", newDesignerScript));
        QVERIFY(writeFile(folder + "/update/templates/t.pmd", "plantilla nueva"));
        QVERIFY(writeFile(folder + "/update/layouts", "a file"));
        QVERIFY(writeFile(folder + "/layouts/l.xml", "a folder"));
    }

    QVERIFY(QDir(serverHome.path()).mkpath("templates"));
    QVERIFY(writeFile(serverHome.filePath("Pelmora"), newDesignerScript));
    QVERIFY(writeFile(serverHome.filePath("templates/t.pmd"), "plantilla nueva"));
    QVERIFY(writeFile(serverHome.filePath("soloservidor.dll"), "never fetched"));
    QVERIFY(FtpPeer::setModificationTime(serverHome.filePath("Pelmora"), at(2030)));
    QVERIFY(FtpPeer::setModificationTime(serverHome.filePath("templates/t.pmd"), at(2030)));
    FtpPeer ftp;
    ftp.addUser("pelmoraupdates", "clave-de-prueba", serverHome.path(), "elr");
    QVERIFY2(ftp.start(), qPrintable(ftp.errorText()));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PELMORA_UPDATEFTP_HOST", QStringLiteral("127.0.0.1:%1").arg(ftp.port()));
    env.insert("PELMORA_UPDATEFTP_USER", "pelmoraupdates");
    env.insert("PELMORA_UPDATEFTP_PASSWORD", "clave-de-prueba");
    env.insert("PELMORA_WEB_HOST", "www.pelmora.example.invalid");
    // The processes Velanto leaves running on purpose are no leaks of a sanitized build.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    QProcess driver;
    driver.setProcessEnvironment(env);
    driver.setProcessChannelMode(QProcess::MergedChannels);
    // A display search of its own, apart from the other whole-program tests' first numbers.
    driver.start("xvfb-run", {"-a", "-n", "140", "dbus-run-session", "--", "/bin/sh", "-c",
                              "/usr/libexec/at-spi-bus-launcher --launch-immediately & exec /usr/bin/python3 \"$0\" \"$1\" \"$2\"",
                              QStringLiteral(VELANTO_DRIVER), folder, road});
    QVERIFY(driver.waitForStarted(10000));
    const bool ended = driver.waitForFinished(240000);
    const QString output = QString::fromUtf8(driver.readAll());
    writeFile(folder + "/designer.release", "");
    if (!ended)
        driver.kill();
    // What the driver and the programs printed, whole (a failure message is cut short).
    if (!ended || driver.exitCode() != 0)
        qInfo("%s", qPrintable(output));
    QVERIFY(ended);
    QCOMPARE(driver.exitCode(), 0);
    QVERIFY(output.contains("DONE"));

    QCOMPARE(QDir(folder + "/update").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(!QFileInfo::exists(folder + "/update.partial"));
    QVERIFY(!QFileInfo::exists(folder + "/update.old"));
    const QStringList designer = calls(folder, "designer");
    if (road == "update") {
        // The update script put the set in place and left "update" empty.
        QCOMPARE(readFile(folder + "/Pelmora"), QByteArray(newDesignerScript));
        QVERIFY(QFileInfo(folder + "/Pelmora").isExecutable());
        QCOMPARE(readFile(folder + "/templates/t.pmd"), QByteArray("plantilla nueva"));
        QVERIFY(!QFileInfo::exists(folder + "/soloservidor.dll"));
        QCOMPARE(designer.size(), 2);
        QCOMPARE(designer.last(), QStringLiteral("nuevo"));
        QCOMPARE(calls(folder, "dokari"), (QStringList{"pwd=" + folder + " args=-ch", "pwd=" + folder + " args=-ch"}));
    } else if (road == "failed-install") {
        // Every old file back, the set aside.
        QCOMPARE(readFile(folder + "/Pelmora"), QByteArray(designerScript));
        QCOMPARE(readFile(folder + "/templates/t.pmd"), QByteArray("plantilla antigua"));
        QCOMPARE(readFile(folder + "/layouts/l.xml"), QByteArray("a folder"));
        QCOMPARE(readFile(folder + "/update.failed/Pelmora"), QByteArray(newDesignerScript));
        QCOMPARE(designer, QStringList{"pwd=" + folder + " args="});
        QCOMPARE(calls(folder, "dokari"), QStringList{"pwd=" + folder + " args=-ch"});
    } else {
        QVERIFY(!QFileInfo::exists(folder + "/Pelmora"));
        QCOMPARE(calls(folder, "dokari"), QStringList{"pwd=" + folder + " args=-ch"});
    }
}

QTEST_GUILESS_MAIN(TstVelantoProgram)

#include "tst_velantoprogram.moc"
