#include <QAbstractButton>
#include <QCheckBox>
#include <QDomDocument>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config.h"
#include "ftpclient.h"
#include "ftppeer.h"
#include "httpclient.h"
#include "httppeer.h"
#include "platform.h"
#include "standins.h"
#include "startup.h"
#include "startuphooks.h"
#include "startuptiming.h"
#include "updatefolders.h"
#include "velantoresources.h"

using namespace StandIns;

namespace {

// Upper bound in milliseconds for a wait. The waits return as soon as their condition holds, so a
// generous value costs time only when something has gone wrong.
constexpr int Wait = 20000;

// What a message box showed, copied while the hook runs, so a test can compare it later without
// holding a pointer to the box.
struct Box
{
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    // True when the box carried a style sheet of its own; the sheet's content is not compared.
    bool styled = false;
};

// config() asks isNull(), not isEmpty(): an empty but non-null value would still write the
// element, with an empty autoCheck4updates attribute.
const QByteArray NotInConfig; // null: the config.cfg holds no options element

// The variables the tests set. cleanup() unsets them so that a test without a server of its own
// does not connect to the address of an earlier one; a variable newly set by a test belongs in
// this list too.
const char *const environment[] = {
    "PELMORA_UPDATEFTP_HOST", "PELMORA_UPDATEFTP_USER", "PELMORA_UPDATEFTP_PASSWORD", "PELMORA_UPDATEFTP_TLS",
    "PELMORA_UPDATEFTP_CA_FILE", "PELMORA_WEB_HOST", "PELMORA_WEB_TEST_HOST",
};

// A modification time for a year: at(2030) is 1 June 2030, 12:00 UTC. Noon in the middle of the
// year keeps the year the same in every time zone, so tests can reason in whole years.
QDateTime at(int year)
{
    return QDateTime(QDate(year, 6, 1), QTime(12, 0), Qt::UTC);
}

// An empty result means that the folder is empty even of hidden entries, or that it does not
// exist. A listing without the Hidden flag would overlook a leftover such as ".h".
QStringList allEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The files below a folder, by their paths relative to it, hidden ones included.
QStringList filesBelow(const QString &folder)
{
    // Folders are not listed themselves, so a tree of empty folders gives an empty list, as a
    // missing folder does. Where an empty folder would matter, the tests use allEntries().
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // QDirIterator promises no order. The sort goes by character code, so capitals come before
    // small letters: "Pelmora" stands before "layouts/l.xml". Lists compared with this result,
    // walkSet among them, have to be written in that order.
    files.sort();
    return files;
}

// A walk over folders at three depths, and what it fetches: every file is newer on the server.
const QStringList walkSet{"Pelmora", "layouts/l.xml", "templates/estilo/b.png", "templates/t.pmd"};

// ---- The update script's fixtures ----

// One file of an update as the script meets it: the local copy (null: none) and the new one.
struct InstallFile
{
    // Relative to the programs' folder: makeInstall() writes "before" at this path and "after" at
    // the same path below "update".
    QString path;
    QByteArray before;
    QByteArray after;
};

// Where there is an old copy, its bytes differ from the new ones, so comparing the content tells
// which version is in place. The entry "Pelmora" is needed by name: verifyInstall() checks that
// this file is executable.
const QList<InstallFile> installSet{
    {"Pelmora", "#!/bin/sh\necho viejo >> designer.calls\n", "#!/bin/sh\necho nuevo >> designer.calls\n"},
    // Read as options by a tool that takes names bare.
    {"-opciones.dll", "old dll", "new dll"},
    {"templates/a b/t.pmd", "plantilla vieja", "plantilla nueva"},
    {"templates/-guion/-x.png", "old png", "new png"},
    // No copy yet: the set brings it.
    {"templates/a b/c/nuevo.png", QByteArray(), "png"},
};

// Where the set cannot go: a folder where a file of the set goes, or a folder the script's user
// may not write.
enum class InstallFault { None, FolderInTheWay, ReadOnlyFolder };
// It exists in a fresh install through the old copy of t.pmd, and the set needs to write in it
// twice: to replace t.pmd and to make the folder "c" for nuevo.png. Taking away the right to write
// here therefore stops the set part-way.
const QString blockedFolder = QStringLiteral("templates/a b");

// Takes the place of Velanto when the script restarts it. The record goes to the working
// directory, so calls() finds it in the programs' folder only if the script started it from there.
const char velantoRecorder[] = "#!/bin/sh\nprintf 'args=%s\\n' \"$*\" >> velanto.calls\n";

// Fills an empty folder with an installation and an update waiting in "update", around a copy of
// the script from the source tree. QFile::copy() does not overwrite, so the folder has to be
// fresh. ReadOnlyFolder changes nothing here: the test takes the rights away itself once the files
// are written.
bool makeInstall(const QString &folder, InstallFault fault)
{
    bool ok = QFile::copy(QStringLiteral(PELMORA_SOURCE_ROOT "/startup/rAll.sh"), folder + "/rAll.sh")
        && QFile::setPermissions(folder + "/rAll.sh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                         | QFile::ReadOther | QFile::ExeOther)
        && writeFile(folder + "/Velanto", velantoRecorder, true) && writeFile(folder + "/Dokari", dokariScript, true)
        && writeFile(folder + "/config.cfg", config("0"));
    for (const InstallFile &f : installSet) {
        // A null "before" leaves the file out of the installation, so "templates/a b/c/nuevo.png"
        // exists below "update" alone. Of the old copies, only "Pelmora" is made executable.
        if (!f.before.isNull())
            ok = ok && writeFile(folder + '/' + f.path, f.before, f.path == "Pelmora");
        ok = ok && writeFile(folder + "/update/" + f.path, f.after);
    }
    // The installation has a folder with a file in it where the set brings a plain file of the
    // same name. The pair is not part of installSet, so verifyInstall() looks for it separately.
    if (fault == InstallFault::FolderInTheWay)
        ok = ok && writeFile(folder + "/conflicto/dentro.txt", "a folder") && writeFile(folder + "/update/conflicto", "a file");
    return ok;
}

// The set is in place whole, or not at all and set aside; "update" holds nothing either way.
void verifyInstall(const QString &folder, bool whole)
{
    // The checks in this helper return from the helper alone, and the calling test goes on after a
    // failure. A caller that wants to react has to ask QTest::currentTestFailed(), as
    // updateScriptKilledAtAnyStep() does.
    for (const InstallFile &f : installSet) {
        const QString path = folder + '/' + f.path;
        if (whole)
            QCOMPARE(readFile(path), f.after);
        else if (f.before.isNull())
            QVERIFY2(!QFileInfo::exists(path), qPrintable(f.path));
        else
            QCOMPARE(readFile(path), f.before);
    }
    // makeInstall() writes the new copy without asking for the executable bit, so after a whole
    // install this shows that the bit was set on the way in. After a failed one it shows that the
    // old file came back with its mode.
    QVERIFY(QFileInfo(folder + "/Pelmora").isExecutable());
    QCOMPARE(allEntries(folder + "/update"), QStringList());
    QVERIFY(!QFileInfo::exists(folder + "/update.old"));
    if (whole) {
        QVERIFY(!QFileInfo::exists(folder + "/update.failed"));
        return;
    }
    // After a failure the new files have to be in "update.failed" under their relative paths, with
    // their content unchanged.
    QStringList staged;
    for (const InstallFile &f : installSet) {
        staged.append(f.path);
        QCOMPARE(readFile(folder + "/update.failed/" + f.path), f.after);
    }
    // The fault is read from the disk: "conflicto" is a folder only where makeInstall() made one.
    // Its file must still be there, and the set's own "conflicto" must have been set aside with
    // the rest.
    if (QFileInfo(folder + "/conflicto").isDir()) {
        staged.append("conflicto");
        QCOMPARE(readFile(folder + "/conflicto/dentro.txt"), QByteArray("a folder"));
    }
    // Brings the expected names into the order of filesBelow(). "conflicto" was appended last but
    // belongs between "Pelmora" and the templates.
    staged.sort();
    // Equality, not mere presence: a stray file in "update.failed" fails the test as well as a
    // lost one.
    QCOMPARE(filesBelow(folder + "/update.failed"), staged);
}

// Root may write in a folder whatever its mode bits say, so a read-only folder stops the script
// only when it runs as somebody else. The effective user is the one the system checks.
bool runningAsRoot()
{
    return geteuid() == 0;
}

// Hands a tree to the ordinary user the script runs as when the tests run as root.
constexpr uid_t OrdinaryUid = 65534;
constexpr gid_t OrdinaryGid = 65534;

// Changes the owner of the folder and of what lies below it, hidden entries included. lchown()
// acts on a symbolic link itself and not on its target, so nothing outside the tree changes hands.
// The call stands before "&& ok", so the walk goes on after a failure, and the result still
// reports it.
bool giveTree(const QString &folder, uid_t uid, gid_t gid)
{
    bool ok = ::lchown(QFile::encodeName(folder).constData(), uid, gid) == 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ok = ::lchown(QFile::encodeName(it.next()).constData(), uid, gid) == 0 && ok;
    return ok;
}

// Commands of the script that change the disk, each standing in for the real one and counting
// the steps in a file: at the step named by KILL_AT the script's whole process group is killed
// right after the step.
bool makeKillingTools(const QString &folder)
{
    // The script reaches these commands through PATH, so a wrapper of the same name in a folder
    // placed first there is run instead. A command missing from this list is neither counted nor
    // followed by a kill; one the script newly uses to change the disk has to be added.
    for (const char *name : {"mv", "rm", "mkdir", "chmod", "touch"}) {
        // Looked up while PATH is still the usual one, and written into the wrapper as a full
        // path. By its bare name the wrapper would find itself again and call itself without end.
        const QString real = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (real.isEmpty())
            return false;
        // With KILL_AT=3 the first two commands leave 1 and 2 in STEP_FILE; the third does its
        // work, writes 3 and sends SIGKILL to its own process group, the script included. A
        // missing STEP_FILE counts as 0. The real command's exit status is passed on, so steps
        // without a kill look to the script like the plain commands.
        const QByteArray script = "#!/bin/sh\n\"" + QFile::encodeName(real) + "\" \"$@\"\nstatus=$?\n"
                                  "count=$(( $(cat \"$STEP_FILE\" 2>/dev/null || echo 0) + 1 ))\n"
                                  "echo \"$count\" > \"$STEP_FILE\"\n"
                                  "[ \"$count\" -eq \"$KILL_AT\" ] && kill -9 0\n"
                                  "exit $status\n";
        if (!writeFile(folder + '/' + QLatin1String(name), script, true))
            return false;
    }
    return true;
}

} // namespace

// QTest calls initTestCase() once, and init() and cleanup() around each row of a test's data, so
// rows share no folder, server, box or recorded end. A Startup made in a test is a local of it and
// is gone before cleanup() removes the folder.
class TstStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void timingDefaults();
    void startTable_data();
    void startTable();
    void okStartReportsTheUpdate();
    void failedStartReportsTheOldVersion();
    void welcomeAnswers_data();
    void welcomeAnswers();
    void welcomeClosedStoresNothing();
    void launchingOnceWithArgumentsAndLogs();
    void designerOutputNeverBlocksIt();
    void designerThatCannotStartIsReported_data();
    void designerThatCannotStartIsReported();
    void designerEndEndsTheRun_data();
    void designerEndEndsTheRun();
    void queuedFiles();
    void offerTexts_data();
    void offerTexts();
    void nothingToFetchClosesQuietly();
    void laterLeavesTheConnection();
    void downloadsEnterUpdateWhole_data();
    void downloadsEnterUpdateWhole();
    void downloadStandsUnderItsNameOnlyWhole();
    void onlyAWholeWalkIsOffered_data();
    void onlyAWholeWalkIsOffered();
    void failingServerEndsTheCheckWithoutASet_data();
    void failingServerEndsTheCheckWithoutASet();
    void nameThatIsNotUtf8IsPassedOver();
    void unsavableFileIsReported();
    void downloadsOverFtps();
    void instalarAfterTheServerDroppedReconnects();
    void lostConnectionRetriesAreBounded();
    void noRetryOnceTheCheckIsOver();
    void secondRunLeavesTheStagingAlone();
    void logUpload_data();
    void logUpload();
    void designerEndingDuringDownloadsWaitsForThem_data();
    void designerEndingDuringDownloadsWaitsForThem();
    void endlessLogReplyIsCut();
    void updateScriptInstallsWholeOrNothing_data();
    void updateScriptInstallsWholeOrNothing();
    void updateScriptKilledAtAnyStep_data();
    void updateScriptKilledAtAnyStep();
    void updateScriptThatCannotStartSetsTheSetAside();
    void killedDuringDownloadsLeavesNoPartialSet();

private:
    QString file(const QString &name) const { return m_dir->filePath(name); }
    // A failed check returns from this helper alone; the test then goes on with whatever
    // config.cfg there is. The same holds for release() and makeLocal().
    void writeConfig(const QByteArray &content) { QVERIFY(writeFile(file("config.cfg"), content)); }
    QStringList designerCalls() const { return calls(m_dir->path(), "designer"); }
    QStringList dokariCalls() const { return calls(m_dir->path(), "dokari"); }
    QStringList scriptCalls() const { return calls(m_dir->path(), "script"); }
    void release(int exitCode = 0)
    {
        QVERIFY(writeFile(file("designer.exitcode"), QByteArray::number(exitCode)));
        QVERIFY(writeFile(file("designer.release"), ""));
    }
    // An update server holding a copy of the programs' folder; files given as path -> year.
    bool startFtp(const QMap<QString, int> &serverFiles, bool tls = false, const QList<FtpPeer::Fault> &faults = {});
    // The server and the older local copies of walkSet.
    bool startWalkSet(const QList<FtpPeer::Fault> &faults = {});
    void makeLocal(const QString &path, int year, const QByteArray &bytes = "old");
    // Waits for the offer (the window shown).
    bool waitForOffer(Startup &s) { return QTest::qWaitFor([&] { return s.isVisible(); }, Wait); }
    // Looks at what has been recorded since init(), so an end that came earlier satisfies it at
    // once. waitForBox() works the same way: with one box already recorded it does not wait for a
    // second.
    bool waitForEnd() { return QTest::qWaitFor([&] { return !m_ends.isEmpty(); }, Wait); }
    bool waitForBox() { return QTest::qWaitFor([&] { return !m_boxes.isEmpty(); }, Wait); }
    // The print service, answering every request, as the deployment's web host.
    static bool startWeb(HttpPeer &web)
    {
        web.setDefaultAnswer(HttpPeer::Answer::text("ok"));
        if (!web.start())
            return false;
        // Replaces the unreachable host set by init(). The test owns the peer and has to keep it
        // alive for as long as the run may send requests.
        qputenv("PELMORA_WEB_HOST", web.hostAndPort().toLatin1());
        return true;
    }
    // The designer ends; nothing else being due, so does the run, with exit code 0.
    bool endsWithTheDesigner()
    {
        // Compares the whole list, so the run must have ended exactly once. An end recorded before
        // the release, or an exit code other than 0, makes the result false.
        release(0);
        return waitForEnd() && m_ends == QList<int>{0};
    }
    // The logins the update server has seen.
    int logins() const { return int(m_ftp->commandsReceived().filter(QRegularExpression(" USER$")).size()); }
    QStringList updateFiles() const { return filesBelow(m_dir->filePath("update")); }
    // Reads the box while it still exists; the hooks call it before they give their answer.
    void record(const QMessageBox *box)
    {
        m_boxes.append({box->windowTitle(), box->text(), box->standardButtons(), !box->styleSheet().isEmpty()});
    }
    // The same button serves two pages: it reads "Continuar" on the welcome page and "Instalar" on
    // the offer. click() runs the connected code before it returns, so tests can check right
    // afterwards that the window has gone.
    void clickInstalar(Startup &s) { s.findChild<QPushButton *>("btnInstalar")->click(); }
    // The offer comes, "Instalar" is pressed, and the box of a set that arrived whole follows.
    bool offerTakenWhole(Startup &s)
    {
        if (!waitForOffer(s))
            return false;
        // Looks at the last box, so the result is false when a box about a failure came instead of
        // the one about success.
        clickInstalar(s);
        return waitForBox() && m_boxes.last().title == QStringLiteral("Pelmora se ha actualizado con éxito.");
    }
    // Boxes answered as usual, noting the designer's starts seen when each came.
    void noteStartsAtBoxes(QStringList *starts)
    {
        // Replaces the hook of init() until cleanup() resets it. The list is overwritten at each
        // box, and it has to outlive the Startup, as the hook writes through the pointer. An empty
        // list afterwards means that the designer had not recorded a start when the box came.
        StartupHooks::setMessageHook([this, starts](QMessageBox *box) {
            record(box);
            *starts = designerCalls();
            return int(QMessageBox::Ok);
        });
    }
    // Runs the shipped script of folder as Velanto does; the environment's additions apply.
    bool runScript(const QString &folder, const QStringList &prefix, const QProcessEnvironment &env, QProcess *run);

    QTemporaryDir *m_dir = nullptr;
    // Null unless the test called startFtp(), as is m_ftp; both are owned and deleted by
    // cleanup(). logins() uses m_ftp without a check, so it needs a test that has started the
    // server.
    QTemporaryDir *m_serverHome = nullptr;
    FtpPeer *m_ftp = nullptr;
    // Exit codes in the order the end hook received them. The hook only records, so the Startup
    // lives on after its end and its window, tray icon and connection can still be examined.
    QList<int> m_ends;
    QList<Box> m_boxes;
};

void TstStartup::initTestCase()
{
    initVelantoResources();
    // The toolkit's rule ends the test itself when a box closes while no window shows.
    QApplication::setQuitOnLastWindowClosed(false);
    qRegisterMetaType<QProcess::ExitStatus>();
}

void TstStartup::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    Platform::setProgramsDir(m_dir->path());
    QVERIFY(installAll(m_dir->path(), Platform::updateScriptName()));
    m_ends.clear();
    m_boxes.clear();
    StartupHooks::setEndHook([this](int code) { m_ends.append(code); });
    StartupHooks::setMessageHook([this](QMessageBox *box) {
        record(box);
        return int(QMessageBox::Ok);
    });
    // The settings are shared by the whole process, so they first go back to their defaults.
    // Otherwise a value changed by one test, such as reconnectAttempts = 3, would hold for the
    // tests after it.
    startupTiming() = StartupTiming();
    startupTiming().processStartWaitMs = 5000;
    startupTiming().okTrayHideMs = 300;
    startupTiming().okBalloonMs = 100;
    startupTiming().reconnectPauseMs = 100;
    // Names ending in ".invalid" are reserved and do not resolve, so a test without a web peer of
    // its own cannot send a log anywhere. okStartReportsTheUpdate() also expects this name in the
    // text of its box.
    qputenv("PELMORA_WEB_HOST", "www.pelmora.example.invalid");
}

void TstStartup::cleanup()
{
    // Lets every stand-in end before its folder goes.
    if (m_dir)
        writeFile(file("designer.release"), "");
    QTest::qWait(300);
    // The hooks hold a pointer to this object and write into its lists, so they are taken out
    // before the next test installs its own.
    StartupHooks::resetHooks();
    for (const char *name : environment)
        qunsetenv(name);
    // The server goes before the folder it serves. The pointers are set to null because the next
    // test may not start a server, and its cleanup() would then delete the same object again.
    delete m_ftp;
    m_ftp = nullptr;
    delete m_serverHome;
    m_serverHome = nullptr;
    delete m_dir;
    m_dir = nullptr;
}

// Makes the server's folder, starts the peer and points the environment at it. It has to be called
// before Startup is constructed, and once per test, as it overwrites m_ftp and m_serverHome.
bool TstStartup::startFtp(const QMap<QString, int> &serverFiles, bool tls, const QList<FtpPeer::Fault> &faults)
{
    m_serverHome = new QTemporaryDir;
    for (auto it = serverFiles.cbegin(); it != serverFiles.cend(); ++it) {
        const QString path = m_serverHome->filePath(it.key());
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The content names the file, "new a.dll" for "a.dll", so a test can tell that the right
        // bytes arrived under the right name. The time is set after the writing, which would
        // otherwise leave the present time on the file.
        if (!writeFile(path, "new " + it.key().toUtf8()) || !FtpPeer::setModificationTime(path, at(it.value())))
            return false;
    }
    m_ftp = new FtpPeer;
    m_ftp->addUser("pelmoraupdates", "clave-de-prueba", m_serverHome->path(), "elr");
    if (tls)
        m_ftp->setTls();
    for (const FtpPeer::Fault &fault : faults)
        m_ftp->addFault(fault);
    if (!m_ftp->start()) {
        qWarning("%s", qPrintable(m_ftp->errorText()));
        return false;
    }
    // The port is known once the peer has started. A test that stops and starts the peer again
    // therefore has to set this variable once more.
    qputenv("PELMORA_UPDATEFTP_HOST", QStringLiteral("127.0.0.1:%1").arg(m_ftp->port()).toLatin1());
    qputenv("PELMORA_UPDATEFTP_USER", "pelmoraupdates");
    qputenv("PELMORA_UPDATEFTP_PASSWORD", "clave-de-prueba");
    if (tls) {
        // Set only for a TLS server. The peer brings its own certificate authority, and the file
        // lets the client check the server against it.
        qputenv("PELMORA_UPDATEFTP_TLS", "true");
        qputenv("PELMORA_UPDATEFTP_CA_FILE", m_ftp->caFile().toLocal8Bit());
    }
    return true;
}

bool TstStartup::startWalkSet(const QList<FtpPeer::Fault> &faults)
{
    QMap<QString, int> server;
    for (const QString &path : walkSet) {
        // 2030 on the server against 2020 here makes the four files of walkSet due, and the local
        // copies also create the folders the walk has to enter.
        server.insert(path, 2030);
        makeLocal(path, 2020);
    }
    return startFtp(server, false, faults);
}

// Makes the local copy that a server file is compared with. "bytes" counts only for a file that
// does not exist yet. The time is set last, since writing the file would change it.
void TstStartup::makeLocal(const QString &path, int year, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(file(path)).absolutePath()));
    // The stand-ins keep their script; only their time changes.
    if (!QFileInfo::exists(file(path)))
        QVERIFY(writeFile(file(path), bytes));
    QVERIFY(FtpPeer::setModificationTime(file(path), at(year)));
}

bool TstStartup::runScript(const QString &folder, const QStringList &prefix, const QProcessEnvironment &env,
                           QProcess *run)
{
    run->setProcessEnvironment(env);
    run->setWorkingDirectory(folder);
    run->setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList arguments = prefix;
    arguments.append(folder + "/rAll.sh");
    // With an empty prefix the script itself is the program; with {setsid} the call becomes setsid
    // with the script as its argument. start() takes the list by reference, so takeFirst() has
    // already removed the program from it when start() runs, whichever argument is evaluated
    // first.
    run->start(arguments.takeFirst(), arguments);
    // False when the program could not be started as well as when it is still running after the
    // wait.
    return run->waitForFinished(Wait);
}

void TstStartup::timingDefaults()
{
    // A new object, since init() has shortened the waits in the shared one. The reconnection
    // values are held to a range here, not to exact numbers: at least one attempt, and pauses of a
    // second or more.
    const StartupTiming defaults;
    QCOMPARE(defaults.processStartWaitMs, 30000);
    QCOMPARE(defaults.okBalloonMs, 10000);
    QCOMPARE(defaults.okTrayHideMs, 10000);
    QVERIFY(defaults.reconnectAttempts > 0);
    QVERIFY(defaults.reconnectPauseMs >= 1000);
}
// The rows fix the order of the decisions: files waiting in "update" come before the arguments and
// the options, then "-ok" counts, then the stored answer about checks. No row starts a check, so
// none needs a server.
void TstStartup::startTable_data()
{
    QTest::addColumn<QStringList>("updateEntries"); // made in "update" before the start; "/" ends a folder
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("autoCheck");
    QTest::addColumn<bool>("scriptRuns");
    QTest::addColumn<bool>("welcome");
    QTest::addColumn<bool>("programsStart");
    QTest::addColumn<bool>("trayShown");

    const QStringList none;
    const QStringList program{"Velanto"};
    QTest::newRow("update holds a file") << QStringList{"Pelmora"} << program << QByteArray("1") << true << false << false << false;
    QTest::newRow("update holds a file deep down") << QStringList{"templates/a/", "templates/a/t.pmd"} << program
                                                  << QByteArray("0") << true << false << false << false;
    // The files in "update" win over "-ok": the script runs, no box comes, and the programs stay
    // unstarted.
    QTest::newRow("update holds a file, -ok given too") << QStringList{"Pelmora"} << QStringList{"Velanto", "-ok"}
                                                        << QByteArray("0") << true << false << false << false;
    // Every new file was in place, the old ones still kept aside: the script finishes it.
    QTest::newRow("an install cut short") << QStringList{"../update.old/files/Pelmora"} << program << QByteArray("1")
                                          << true << false << false << false;
    QTest::newRow("empty folders at every depth are no update")
        << QStringList{"a/", "a/b/", "a/b/c/", "d/"} << program << QByteArray("0") << false << false << true << false;
    QTest::newRow("a hidden file alone is no update") << QStringList{".hidden"} << program << QByteArray("0") << false
                                                      << false << true << false;
    // "-1" is the stored value for a question not answered yet and brings up the welcome page. The
    // three rows below show that an unknown number, a word or a missing element does not, and that
    // the programs simply start.
    QTest::newRow("not asked yet") << none << program << QByteArray("-1") << false << true << false << true;
    QTest::newRow("2 counts as no check") << none << program << QByteArray("2") << false << false << true << false;
    QTest::newRow("a word counts as no check") << none << program << QByteArray("si") << false << false << true << false;
    QTest::newRow("no options element") << none << program << NotInConfig << false << false << true << false;
    // The option counts only directly after the program name, and its letters must match exactly.
    // In this row and in the next one it is ignored, and the stored answer decides as usual.
    QTest::newRow("-ok as the third argument") << none << QStringList{"Velanto", "x", "-ok"} << QByteArray("0") << false
                                               << false << true << false;
    QTest::newRow("-OK in capitals") << none << QStringList{"Velanto", "-OK"} << QByteArray("-1") << false << true
                                     << false << true;
}

void TstStartup::startTable()
{
    QFETCH(QStringList, updateEntries);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, autoCheck);
    QFETCH(bool, scriptRuns);
    QFETCH(bool, welcome);
    QFETCH(bool, programsStart);
    QFETCH(bool, trayShown);

    writeConfig(config(autoCheck));
    for (const QString &entry : updateEntries) {
        // cleanPath() turns "update/../update.old/files/Pelmora" into "update.old/files/Pelmora",
        // which is how a row places a file beside "update". It also drops a final "/", so the
        // entry and not the path is asked whether a folder is meant.
        const QString path = QDir::cleanPath(file("update/" + entry));
        if (entry.endsWith('/'))
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()) && writeFile(path, "x"));
    }

    Startup s(arguments);
    if (scriptRuns) {
        // Compared without waiting: the constructor itself hands over to the script and ends the
        // run. The script is a process of its own, so its record is waited for.
        QCOMPARE(m_ends, QList<int>{0});
        QTRY_COMPARE_WITH_TIMEOUT(scriptCalls().size(), 1, Wait);
        QCOMPARE(scriptCalls().first(), "pwd=" + m_dir->path() + " args=");
        QVERIFY(!s.isVisible());
        QVERIFY(!s.trayIcon->isVisible());
    } else {
        QVERIFY(m_ends.isEmpty());
        QVERIFY(scriptCalls().isEmpty());
        QCOMPARE(s.isVisible(), welcome);
        QCOMPARE(s.trayIcon->isVisible(), trayShown);
    }
    if (programsStart)
        QTRY_VERIFY_WITH_TIMEOUT(designerCalls().size() == 1 && dokariCalls().size() == 1, Wait);
    // Time for an unwanted start or a second one to leave its record before the calls are counted.
    QTest::qWait(200);
    QCOMPARE(designerCalls().size(), programsStart ? 1 : 0);
    QCOMPARE(dokariCalls().size(), programsStart ? 1 : 0);
    QVERIFY(m_boxes.isEmpty());
    // No update check in any of these runs.
    QCOMPARE(s.ftp->state(), FtpClient::Unconnected);
    // The row with nothing but empty folders: they are cleared away as well as ignored. value(0)
    // gives an empty string for the rows without entries, where first() would need a list that is
    // not empty.
    if (!scriptRuns && updateEntries.value(0) == "a/")
        QVERIFY(!QFileInfo::exists(file("update/a")));
}

void TstStartup::okStartReportsTheUpdate()
{
    // With "-1" stored, an ordinary start would show the welcome page, so its absence further down
    // is due to "-ok".
    writeConfig(config("-1"));
    QStringList startedBeforeBox;
    noteStartsAtBoxes(&startedBeforeBox);
    // Longer than the 300 ms of init(), so that the tray icon is still there for the check after
    // the constructor, and short enough to see it go later.
    startupTiming().okTrayHideMs = 2000;
    Startup s({"Velanto", "-ok"});
    QVERIFY(s.trayIcon->isVisible());

    // No waiting here: the box comes while the constructor runs.
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].title, QStringLiteral("Pelmora, se ha actualizado correctamente."));
    QCOMPARE(m_boxes[0].text, QStringLiteral("Continúe disfrutando de las continuas mejoras de su gestor de álbumes "
                                             "favorito.\n\n            Recuerde, en www.pelmora.example.invalid "
                                             "encontrará novedades y nuevas experiencia de Pelmora."));
    QCOMPARE(m_boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(m_boxes[0].styled);
    QVERIFY(startedBeforeBox.isEmpty());
    // No welcome page, no check; the programs start after the box; the tray icon goes later.
    QVERIFY(!s.isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(designerCalls().size(), 1, Wait);
    QTRY_COMPARE_WITH_TIMEOUT(dokariCalls().size(), 1, Wait);
    QTRY_VERIFY_WITH_TIMEOUT(!s.trayIcon->isVisible(), Wait);
    QCOMPARE(s.ftp->state(), FtpClient::Unconnected);
    QVERIFY(m_ends.isEmpty());
}

// The update script could not put the set in place: the old version starts, and the user is told.
void TstStartup::failedStartReportsTheOldVersion()
{
    // A newer file on the server and a check switched on: without "-failed" this run would log in.
    // That is what gives the count of 0 logins below its meaning.
    QVERIFY(startFtp({{"Pelmora", 2030}}));
    makeLocal("Pelmora", 2020);
    writeConfig(config("1"));
    QStringList startedBeforeBox;
    noteStartsAtBoxes(&startedBeforeBox);
    Startup s({"Velanto", "-failed"});
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].title, QStringLiteral("Pelmora no se ha podido actualizar."));
    QCOMPARE(m_boxes[0].text, QStringLiteral("No se ha podido instalar la actualización. Pelmora se iniciará con "
                                             "la versión anterior."));
    QCOMPARE(m_boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(m_boxes[0].styled);
    QVERIFY(startedBeforeBox.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(designerCalls().size(), 1, Wait);
    QTRY_COMPARE_WITH_TIMEOUT(dokariCalls().size(), 1, Wait);
    QVERIFY(!s.isVisible());
    QVERIFY(!s.trayIcon->isVisible());
    // No check right after: it would offer the same set again at once.
    QTest::qWait(500);
    QCOMPARE(logins(), 0);
    QVERIFY(m_ends.isEmpty());
    QVERIFY(endsWithTheDesigner());
}
void TstStartup::welcomeAnswers_data()
{
    QTest::addColumn<bool>("check");
    QTest::addColumn<bool>("participate");
    QTest::newRow("both kept") << true << true;
    QTest::newRow("both declined") << false << false;
    QTest::newRow("check only") << true << false;
    QTest::newRow("feedback only") << false << true;
}

// Answers the welcome page in the four combinations and looks at what is stored and what starts.
// The page opens with both consents set, so a user who just continues agrees to both.
void TstStartup::welcomeAnswers()
{
    QFETCH(bool, check);
    QFETCH(bool, participate);
    const QByteArray before = config("-1");
    writeConfig(before);
    Startup s({"Velanto"});

    QVERIFY(s.isVisible());
    QCOMPARE(s.findChild<QLabel *>("title")->text(), QStringLiteral("Bienvenido a Pelmora"));
    QCOMPARE(s.windowTitle(), QStringLiteral("Actualicación Pelmora - Actualización disponible"));
    auto *button = s.findChild<QPushButton *>("btnInstalar");
    QCOMPARE(button->text(), QStringLiteral("Continuar"));
    QVERIFY(!s.findChild<QPushButton *>("btnMasAdelante")->isVisible());
    QVERIFY(!s.findChild<QTextEdit *>("textEdit")->isVisible());
    auto *box = s.findChild<QCheckBox *>("checkBox_update");
    QVERIFY(box->isVisible() && box->isChecked());
    QVERIFY(s.findChild<QRadioButton *>("sendFeedback")->isChecked());
    QVERIFY(designerCalls().isEmpty());

    box->setChecked(check);
    // A radio button in an exclusive group is not unchecked by itself; checking its counterpart
    // does that. So a refusal is made by checking "noSendFeedback".
    s.findChild<QRadioButton *>(participate ? "sendFeedback" : "noSendFeedback")->setChecked(true);
    button->click();

    QVERIFY(!s.isVisible());
    QCOMPARE(Config::readAutoCheckOption(file("config.cfg")), check ? 1 : 0);
    QCOMPARE(Config::readSendFeedbackOption(file("config.cfg")), participate);
    // Nothing else of the file changed.
    QDomDocument expected;
    // The expected document is the old one with just the two attributes changed. Both sides are
    // parsed and written out by the same code, so a different layout of the file does not count,
    // but a lost or changed element does.
    QVERIFY(expected.setContent(before));
    QDomElement options = expected.elementsByTagName("options").item(0).toElement();
    options.setAttribute("autoCheck4updates", check ? "1" : "0");
    options.setAttribute("sendFeedback", participate ? "1" : "0");
    QDomDocument written;
    QVERIFY(written.setContent(readFile(file("config.cfg"))));
    QCOMPARE(written.toString(1), expected.toString(1));
    QTRY_COMPARE_WITH_TIMEOUT(designerCalls().size(), 1, Wait);
    QTRY_COMPARE_WITH_TIMEOUT(dokariCalls().size(), 1, Wait);
    // The stored check starts with the next run; this one makes none.
    QCOMPARE(s.ftp->state(), FtpClient::Unconnected);
    QVERIFY(s.trayIcon->isVisible());
}

void TstStartup::welcomeClosedStoresNothing()
{
    const QByteArray before = config("-1");
    writeConfig(before);
    {
        // In a block of its own, so that this Startup is gone before the next one is made on the
        // same folder. Closing the page is no answer: the file keeps its bytes and the designer
        // does not start.
        Startup s({"Velanto"});
        QVERIFY(s.isVisible());
        s.close();
        QTest::qWait(200);
        QCOMPARE(readFile(file("config.cfg")), before);
        QVERIFY(designerCalls().isEmpty());
    }
    // A file broken while the page is open is left as it is, and the programs still start.
    Startup again({"Velanto"});
    QVERIFY(again.isVisible());
    // The options element is never closed, so this is not well-formed XML and the answers cannot
    // be put into it. Rewriting the file would lose what the user has in it, hence the comparison
    // byte by byte.
    const QByteArray broken = "<config><options autoCheck4updates=\"-1\"></config>";
    writeConfig(broken);
    again.findChild<QPushButton *>("btnInstalar")->click();
    QCOMPARE(readFile(file("config.cfg")), broken);
    QTRY_COMPARE_WITH_TIMEOUT(designerCalls().size(), 1, Wait);
}

void TstStartup::launchingOnceWithArgumentsAndLogs()
{
    writeConfig(config("0"));
    // An earlier log, there to show that Dokari's output is appended and does not replace what the
    // file held.
    QVERIFY(writeFile(file("Dokari.log"), "antes\n"));
    Startup s({"Velanto"});
    QTRY_COMPARE_WITH_TIMEOUT(dokariCalls().size(), 1, Wait);
    QCOMPARE(designerCalls(), QStringList{"pwd=" + m_dir->path() + " args="});
    QCOMPARE(dokariCalls(), QStringList{"pwd=" + m_dir->path() + " args=-ch"});
    QTRY_VERIFY_WITH_TIMEOUT(readFile(file("Dokari.log")).contains("error de Dokari"), Wait);
    const QByteArray log = readFile(file("Dokari.log"));
    QVERIFY(log.startsWith("antes\n"));
    QVERIFY(log.contains("salida de Dokari\n"));

    // Both calls would start the programs in a run that had not done so. Here they must do
    // nothing; a second designer would be a second program working in the same folder.
    s.launchPrograms();
    s.updateAfter();
    QTest::qWait(300);
    QCOMPARE(designerCalls().size(), 1);
    QCOMPARE(dokariCalls().size(), 1);
}

// With its output on a pipe nobody reads, the designer would stop at its first large write and
// never end.
void TstStartup::designerOutputNeverBlocksIt()
{
    writeConfig(config("0", "0"));
    // One mebibyte to each of the two outputs, more than a pipe usually holds. The release is
    // written before the start, so the designer goes straight on to this output.
    QVERIFY(writeFile(file("designer.output"), "1048576"));
    release(1);
    // The forwarded output goes to this test's own: sent to /dev/null meanwhile.
    fflush(stdout);
    // Text still in the stdio buffers would otherwise be written after the switch and vanish in
    // /dev/null. The same flush before switching back keeps the text of this stretch out of the
    // test's own output.
    fflush(stderr);
    const int savedOut = dup(1);
    const int savedErr = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    QVERIFY(savedOut >= 0 && savedErr >= 0 && null >= 0);
    dup2(null, 1);
    dup2(null, 2);
    close(null);
    {
        Startup s({"Velanto"});
        // Kept in a variable and checked after the outputs are back. A failed check at this point
        // would leave the function with both outputs still on /dev/null, and its message and those
        // of later tests would be lost.
        const bool ended = QTest::qWaitFor([&] { return s.designerProcess->state() == QProcess::NotRunning; }, Wait);
        fflush(stdout);
        fflush(stderr);
        dup2(savedOut, 1);
        dup2(savedErr, 2);
        close(savedOut);
        close(savedErr);
        QVERIFY(ended);
        // A QProcess that never ran reports 0, so the 1 given to release() shows that the designer
        // ran through to its end.
        QCOMPARE(s.designerProcess->exitCode(), 1);
    }
}

void TstStartup::designerThatCannotStartIsReported_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QByteArray>("autoCheck");
    QTest::newRow("missing, no check") << "missing" << QByteArray("0");
    QTest::newRow("missing, before the check") << "missing" << QByteArray("1");
    QTest::newRow("not executable, after the welcome page") << "not executable" << QByteArray("-1");
}

// Nothing would ever end a run whose designer never started.
void TstStartup::designerThatCannotStartIsReported()
{
    QFETCH(QString, how);
    QFETCH(QByteArray, autoCheck);
    // The server holds a newer file, so the absence of logins at the end means that no check was
    // begun, even in the row where checks are switched on.
    QVERIFY(startFtp({{"Pelmora", 2030}}));
    if (how == "missing")
        QVERIFY(QFile::remove(file("Pelmora")));
    else
        QVERIFY(QFile::setPermissions(file("Pelmora"), QFile::ReadOwner | QFile::WriteOwner));
    writeConfig(config(autoCheck));
    Startup s({"Velanto"});
    // Before the welcome page is answered no program has been started, so nothing can have failed
    // yet. The other rows meet the failure in the constructor.
    if (autoCheck == "-1") {
        QVERIFY(m_boxes.isEmpty());
        clickInstalar(s);
    }
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].title, QStringLiteral("Pelmora no se ha podido iniciar."));
    QCOMPARE(m_boxes[0].text, QStringLiteral("Por favor, vuelva a instalar Pelmora."));
    QVERIFY(m_boxes[0].styled);
    QCOMPARE(m_ends, QList<int>{1});
    QVERIFY(!s.isVisible());
    QVERIFY(!s.trayIcon->isVisible());
    // Dokari's pending-order check is no part of the designer's run: it still starts.
    QTRY_COMPARE_WITH_TIMEOUT(dokariCalls().size(), 1, Wait);
    QTest::qWait(300);
    QCOMPARE(logins(), 0);
}

void TstStartup::designerEndEndsTheRun_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("no check") << "no check";
    QTest::newRow("the designer ends at once") << "at once";
    QTest::newRow("while the offer shows") << "offer";
    QTest::newRow("after Más adelante") << "later";
    QTest::newRow("after the set arrived") << "set arrived";
    QTest::newRow("after a check whose server refused every connection") << "no server";
    QTest::newRow("after an -ok start") << "ok";
}

// With no log upload due and no download running, the designer's end is the end of the run.
void TstStartup::designerEndEndsTheRun()
{
    // The rows bring the run to different points and then let the designer end. The web peer is
    // there to prove a negative: with exit code 0 and feedback off no log is due, so it must
    // receive no request.
    QFETCH(QString, when);
    HttpPeer web;
    QVERIFY(startWeb(web));
    const bool check = when == "offer" || when == "later" || when == "set arrived" || when == "no server";
    if (when == "no server") {
        // Listening on port 0 yields a free port. The probe closes at the end of this block, so
        // connections to that port are refused afterwards.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        qputenv("PELMORA_UPDATEFTP_HOST", QStringLiteral("127.0.0.1:%1").arg(probe.serverPort()).toLatin1());
    } else if (check) {
        QVERIFY(startFtp({{"Pelmora", 2030}}));
        makeLocal("Pelmora", 2020);
    }
    writeConfig(config(check ? "1" : "0"));
    // The release file is there before the start, so the designer ends as soon as it has recorded
    // its call.
    if (when == "at once")
        release(0);
    Startup s(when == "ok" ? QStringList{"Velanto", "-ok"} : QStringList{"Velanto"});
    QTRY_COMPARE_WITH_TIMEOUT(designerCalls().size(), 1, Wait);
    if (when == "offer" || when == "later" || when == "set arrived")
        QVERIFY(waitForOffer(s));
    if (when == "later")
        s.findChild<QPushButton *>("btnMasAdelante")->click();
    if (when == "set arrived") {
        clickInstalar(s);
        QVERIFY(waitForBox());
        QCOMPARE(m_boxes.last().title, QStringLiteral("Pelmora se ha actualizado con éxito."));
    }
    // The tool tip stops saying "Comprobando" once the check has been given up. Ending the
    // designer earlier would test a check still in progress instead.
    if (when == "no server")
        QTRY_VERIFY_WITH_TIMEOUT(!s.trayIcon->toolTip().startsWith("Comprobando"), Wait);
    QTest::qWait(200);
    // Just the row "at once" may have ended already; in the others the designer is still waiting
    // for its release.
    QVERIFY(m_ends.isEmpty() || when == "at once");
    QVERIFY(endsWithTheDesigner());
    QVERIFY(!s.trayIcon->isVisible());
    QVERIFY(web.requests().isEmpty());
}

void TstStartup::queuedFiles()
{
    // Server and local modification times decide; server-only files and folders are never fetched.
    QVERIFY(startFtp({{"Pelmora", 2030},
                      {"Dokari", 2010},
                      {"same.dll", 2020},
                      {"serveronly.dll", 2030},
                      {"templates/estilo/template.pmd", 2030},
                      {"templates/estilo/old.pmd", 2000},
                      {"templates/nuevo/template.pmd", 2030},
                      {"products/info.product", 2030},
                      {"soloservidor/x.dll", 2030}}));
    // The listing is set while the peer is stopped. The new start may bring another port, so the
    // host variable is written again below.
    m_ftp->stop();
    // A crafted folder listing: dot entries and names that would leave the folder.
    m_ftp->setListing("/extra",
                      {},
                      {"type=cdir;modify=20300101000000; /extra", "type=pdir;modify=20300101000000; ..",
                       "type=dir;modify=20300101000000; .", "type=file;size=3;modify=20300101000000; ../escape.exe",
                       "type=file;size=3;modify=20300101000000; ..\\escape.exe",
                       "type=file;size=3;modify=20300101000000; ok.txt"});
    QVERIFY(m_ftp->start());
    qputenv("PELMORA_UPDATEFTP_HOST", QStringLiteral("127.0.0.1:%1").arg(m_ftp->port()).toLatin1());
    QVERIFY(writeFile(m_serverHome->filePath("extra/ok.txt"), "new"));

    // The local side of the comparison. "Pelmora" is 2020 here and 2030 there, so it is due;
    // "Dokari" is older on the server and "same.dll" has the same time, so neither is.
    // "serveronly.dll", "templates/nuevo" and "soloservidor" have no local counterpart.
    makeLocal("Pelmora", 2020);
    makeLocal("Dokari", 2020);
    makeLocal("same.dll", 2020);
    makeLocal("templates/estilo/template.pmd", 2020);
    makeLocal("templates/estilo/old.pmd", 2020);
    makeLocal("products/info.product", 2020);
    // Without these older copies the crafted names would be passed over just for having no local
    // file, and the test would prove nothing. Here "../escape.exe" leads to an existing file, and
    // so does the name with a backslash, which is an ordinary character in a file name on this
    // platform.
    makeLocal("escape.exe", 2000);
    makeLocal("extra/ok.txt", 2000);
    makeLocal("extra/..\\escape.exe", 2000);
    writeConfig(config("1"));

    Startup s({"Velanto"});
    QVERIFY(designerCalls().size() == 1 || QTest::qWaitFor([&] { return designerCalls().size() == 1; }, Wait));
    QVERIFY(waitForOffer(s));
    // Nothing was made in "update" by the listing.
    QCOMPARE(allEntries(file("update")), QStringList());
    clickInstalar(s);
    QVERIFY(waitForBox());
    QCOMPARE(updateFiles(), (QStringList{"Pelmora", "extra/ok.txt", "products/info.product",
                                          "templates/estilo/template.pmd"}));
    QCOMPARE(readFile(file("update/products/info.product")), QByteArray("new products/info.product"));
}
// The version comes from a file, so its text is not under the program's control. The blanks are
// taken out, "2. 10 .3" becoming "2.10.3", and markup must appear literally. Without a version the
// sentence keeps the blank on either side of the missing number, hence the two blanks.
void TstStartup::offerTexts_data()
{
    QTest::addColumn<QByteArray>("version"); // null: no "current.version" in "update"
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("no version file") << QByteArray() << QStringLiteral("La actualización  de Pelmora está lista para instalar.");
    QTest::newRow("blanks removed") << QByteArray("2. 10 .3") << QStringLiteral("La actualización 2.10.3 de Pelmora está lista para instalar.");
    QTest::newRow("markup shown as text") << QByteArray("<b>9</b>") << QStringLiteral("La actualización <b>9</b> de Pelmora está lista para instalar.");
}

void TstStartup::offerTexts()
{
    QFETCH(QByteArray, version);
    QFETCH(QString, firstLine);
    QVERIFY(startFtp({{"Pelmora", 2030}}));
    makeLocal("Pelmora", 2020);
    writeConfig(config("1"));
    // Constructed before the version file is written: a file already in "update" would make the
    // constructor hand over to the script, as startTable() shows, and no offer would come.
    Startup s({"Velanto"});
    // The copy of an earlier, unfinished update is what the offer shows.
    if (!version.isNull())
        QVERIFY(writeFile(file("update/current.version"), version));
    QVERIFY(waitForOffer(s));

    QCOMPARE(s.windowTitle(), QStringLiteral("Actualicación Pelmora - Actualización disponible"));
    QCOMPARE(s.findChild<QLabel *>("title")->text(), QStringLiteral("Actualización Pelmora disponible"));
    // toPlainText() gives the text as displayed. If the version's markup were interpreted, the
    // tags would be missing here and the comparison of the first line would fail.
    const QString text = s.findChild<QTextEdit *>("textEdit")->toPlainText();
    QCOMPARE(text.section('\n', 0, 0), firstLine);
    QVERIFY(text.endsWith("Si desea actualizar más tarde, haga clic en el botón Más adelante."));
    for (const char *name : {"checkBox_update", "textEdit_2", "textEdit_3", "sendFeedback", "noSendFeedback"})
        QVERIFY2(!s.findChild<QWidget *>(name)->isVisible(), name);
    QCOMPARE(s.findChild<QPushButton *>("btnInstalar")->text(), QStringLiteral("Instalar"));
    QCOMPARE(s.findChild<QPushButton *>("btnMasAdelante")->text(), QStringLiteral("Más adelante"));
    QVERIFY(s.findChild<QPushButton *>("btnMasAdelante")->isVisible());
    QCOMPARE(s.trayIcon->toolTip(), QStringLiteral("Comprobando ficheros nuevos..."));
}

void TstStartup::nothingToFetchClosesQuietly()
{
    // Neither file is due: "Pelmora" is older on the server, and "templates/a.pmd" is newer but
    // has no local copy. The local folder "templates" exists so that the walk has a reason to look
    // into it.
    QVERIFY(startFtp({{"Pelmora", 2010}, {"templates/a.pmd", 2030}}));
    makeLocal("Pelmora", 2020);
    QVERIFY(QDir().mkpath(file("templates")));
    writeConfig(config("1"));
    Startup s({"Velanto"});
    QTRY_VERIFY_WITH_TIMEOUT(!s.trayIcon->isVisible(), Wait);
    QTest::qWait(300);
    QVERIFY(!s.isVisible());
    QCOMPARE(allEntries(file("update")), QStringList());
    QVERIFY(m_ends.isEmpty());
}

void TstStartup::downloadsEnterUpdateWhole_data()
{
    QTest::addColumn<bool>("staleStaging"); // what a run killed during its downloads left behind
    QTest::addColumn<bool>("leftover");     // a hidden file in "update" where the set needs a folder
    QTest::newRow("the set arrives") << false << false;
    QTest::newRow("a killed run's partial set is dropped") << true << false;
    QTest::newRow("a hidden leftover in update is replaced whole") << false << true;
}

// While the designer runs; its end during the downloads is a test of its own.
void TstStartup::downloadsEnterUpdateWhole()
{
    QFETCH(bool, staleStaging);
    QFETCH(bool, leftover);
    QMap<QString, int> server{{"Pelmora", 2030}, {"templates/estilo/template.pmd", 2030}, {"templates/estilo/b/c.png", 2030}};
    QStringList expected{"Pelmora", "templates/estilo/b/c.png", "templates/estilo/template.pmd"};
    // The set needs ".h" as a folder while "update" has a hidden file of that name. A hidden file
    // alone does not count as an update, so the run still goes on to its check. The name is put
    // first in the expected list because "." sorts before the letters.
    if (leftover) {
        server.insert(".h/x.dat", 2030);
        makeLocal(".h/x.dat", 2020);
        expected.prepend(".h/x.dat");
        QVERIFY(writeFile(file("update/.h"), "a hidden leftover"));
    }
    QVERIFY(startFtp(server));
    makeLocal("Pelmora", 2020);
    makeLocal("templates/estilo/template.pmd", 2020);
    makeLocal("templates/estilo/b/c.png", 2020);
    // A file cut short and one that is not in the set. If the staging folder were reused as it
    // stands, "stale.pmd" would turn up in "update" next to the downloads.
    if (staleStaging) {
        QVERIFY(QDir().mkpath(file("update.partial/templates")));
        QVERIFY(writeFile(file("update.partial/Pelmora"), "cut sh"));
        QVERIFY(writeFile(file("update.partial/templates/stale.pmd"), "stale"));
    }
    writeConfig(config("1"));
    Startup s({"Velanto"});
    QVERIFY(waitForOffer(s));
    // While the set arrives, "update" holds nothing the next start could take for an update.
    bool updateEmptyMeanwhile = true;
    // Looks after each FTP command until the box comes; from then on the set rightly stands in
    // "update". UpdateFolders::entries() is asked rather than allEntries(), because the hidden
    // leftover of the third row lies there from the beginning.
    QObject::connect(s.ftp, &FtpClient::commandFinished, &s, [&] {
        if (m_ends.isEmpty() && m_boxes.isEmpty() && !UpdateFolders::entries(file("update")).isEmpty())
            updateEmptyMeanwhile = false;
    });
    clickInstalar(s);
    QVERIFY(!s.isVisible());

    QVERIFY(waitForBox());
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].title, QStringLiteral("Pelmora se ha actualizado con éxito."));
    QCOMPARE(m_boxes[0].text, QStringLiteral("Por favor, Reinicie Pelmora para finalizar la actualización."));
    QVERIFY(m_ends.isEmpty());
    QVERIFY(updateEmptyMeanwhile);
    QCOMPARE(updateFiles(), expected);
    QCOMPARE(readFile(file("update/templates/estilo/b/c.png")), QByteArray("new templates/estilo/b/c.png"));
    QCOMPARE(readFile(file("update/Pelmora")), QByteArray("new Pelmora"));
    QVERIFY(!QFileInfo::exists(file("update.partial")));
    QVERIFY(!s.trayIcon->isVisible());
    // The local files are left to the update script.
    QCOMPARE(readFile(file("Pelmora")), QByteArray(designerScript));
}

// A power cut or a kill must never leave a file of the set half written under its name, where
// the set would carry it into "update".
void TstStartup::downloadStandsUnderItsNameOnlyWhole()
{
    QVERIFY(startFtp({{"a.dll", 2030}}));
    // Large enough for the transfer to last over many turns of the event loop, so that the timer
    // can look while the file is still arriving.
    const QByteArray large(32 * 1024 * 1024, 'z');
    QVERIFY(writeFile(m_serverHome->filePath("z.bin"), large));
    QVERIFY(FtpPeer::setModificationTime(m_serverHome->filePath("z.bin"), at(2030)));
    makeLocal("a.dll", 2020);
    makeLocal("z.bin", 2020);
    writeConfig(config("1"));
    Startup s({"Velanto"});
    QVERIFY(waitForOffer(s));
    const QString staging = file("update.partial");
    // The sizes of the finished files. sizeof counts the closing zero byte of the literal, so "new
    // a.dll" gives 10 - 1 = 9 bytes, what startFtp() wrote. A file in the staging folder under
    // another name is not looked at: a download may grow there.
    const QMap<QString, qint64> whole{{"a.dll", qint64(sizeof("new a.dll") - 1)}, {"z.bin", large.size()}};
    QStringList halfSeen;
    int looks = 0;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &s, [&] {
        ++looks;
        for (const QString &name : filesBelow(staging)) {
            if (whole.contains(name) && QFileInfo(staging + '/' + name).size() != whole.value(name))
                halfSeen.append(name);
        }
    });
    look.start(1);
    clickInstalar(s);
    QVERIFY(waitForBox());
    look.stop();
    // Without this the test would also pass if the timer had hardly fired during the downloads.
    QVERIFY(looks > 5);
    QVERIFY2(halfSeen.isEmpty(), qPrintable(halfSeen.join(' ')));
    QCOMPARE(updateFiles(), (QStringList{"a.dll", "z.bin"}));
    QVERIFY(readFile(file("update/z.bin")) == large);
}

void TstStartup::onlyAWholeWalkIsOffered_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("first");
    const QList<QPair<const char *, FtpPeer::Fault::Action>> actions{
        {"aborted with 426", FtpPeer::Fault::Abort},
        {"connection dropped part-way", FtpPeer::Fault::DropMidway},
        {"connection dropped", FtpPeer::Fault::Drop},
    };
    // The walk lists four folders (the root first) and fetches four files: a fault on each.
    for (const char *verb : {"MLSD", "RETR"}) {
        // Two verbs, three ways to fail and four positions make 24 rows; the two below add the
        // login and the change of folder. "first" is the position of the command the fault
        // strikes: "RETR 3" lets two downloads through and disturbs the third.
        for (const auto &action : actions) {
            for (int first = 1; first <= 4; ++first)
                QTest::addRow("%s %d %s", verb, first, action.first) << QString::fromLatin1(verb) << int(action.second) << first;
        }
    }
    QTest::newRow("login refused once") << "PASS" << int(FtpPeer::Fault::Refuse) << 1;
    QTest::newRow("change of folder dropped") << "CWD" << int(FtpPeer::Fault::Drop) << 1;
}

// A fault at any point of the walk or the downloads ends in the whole set, on a new session.
void TstStartup::onlyAWholeWalkIsOffered()
{
    QFETCH(QString, verb);
    QFETCH(int, action);
    QFETCH(int, first);
    // "times" keeps its default, so the server recovers and the whole set can arrive.
    // failingServerEndsTheCheckWithoutASet() sets it to 0 for a fault that does not pass.
    FtpPeer::Fault fault;
    fault.verb = verb;
    fault.action = FtpPeer::Fault::Action(action);
    fault.first = first;
    QVERIFY(startWalkSet({fault}));
    writeConfig(config("1"));
    Startup s({"Velanto"});
    QVERIFY(offerTakenWhole(s));
    QCOMPARE(updateFiles(), walkSet);
    for (const QString &path : walkSet)
        QCOMPARE(readFile(file("update/" + path)), "new " + path.toUtf8());
    QVERIFY(!QFileInfo::exists(file("update.partial")));
}

void TstStartup::failingServerEndsTheCheckWithoutASet_data()
{
    QTest::addColumn<QString>("verb"); // empty: no fault
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("first");    // the fault acts on this command and on every later one
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("gone"); // removed from the server while the offer shows
    QTest::addColumn<bool>("offered");
    QTest::newRow("every listing after the root's aborted") << "MLSD" << int(FtpPeer::Fault::Abort) << 2 << QString()
                                                            << QString() << false;
    QTest::newRow("every listing dropped part-way") << "MLSD" << int(FtpPeer::Fault::DropMidway) << 1 << QString()
                                                    << QString() << false;
    QTest::newRow("every login refused") << "PASS" << int(FtpPeer::Fault::Refuse) << 1 << QString() << QString()
                                         << false;
    QTest::newRow("a download always dropped part-way") << "RETR" << int(FtpPeer::Fault::DropMidway) << 1
                                                        << "/templates/t.pmd" << QString() << true;
    QTest::newRow("a file gone from the server") << QString() << 0 << 1 << QString() << "layouts/l.xml" << true;
}

// A server that keeps failing ends the check after the bounded reconnections, with no offer or
// no set; the designer's end then ends the run.
void TstStartup::failingServerEndsTheCheckWithoutASet()
{
    QFETCH(QString, verb);
    QFETCH(int, action);
    QFETCH(int, first);
    QFETCH(QString, path);
    QFETCH(QString, gone);
    QFETCH(bool, offered);
    // Stays empty in the row without a verb, where the server works normally and only the removed
    // file is missing.
    QList<FtpPeer::Fault> faults;
    if (!verb.isEmpty()) {
        FtpPeer::Fault fault;
        fault.verb = verb;
        fault.action = FtpPeer::Fault::Action(action);
        fault.first = first;
        fault.times = 0;
        fault.path = path;
        faults.append(fault);
    }
    QVERIFY(startWalkSet(faults));
    // Three attempts after the first session make the four logins expected below. A refused login
    // counts as well, because logins() counts USER commands, which come before the password.
    startupTiming().reconnectAttempts = 3;
    writeConfig(config("1"));
    Startup s({"Velanto"});
    if (offered) {
        QVERIFY(waitForOffer(s));
        if (!gone.isEmpty())
            QVERIFY(QFile::remove(m_serverHome->filePath(gone)));
        clickInstalar(s);
    }
    // The first session and three more, then nothing.
    QTRY_COMPARE_WITH_TIMEOUT(logins(), 4, Wait);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(file("update.partial")), Wait);
    // Ten times the pause of 100 ms set by init(), so a fifth login would have come by now.
    QTest::qWait(1000);
    QCOMPARE(logins(), 4);
    QVERIFY(!s.isVisible());
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(updateFiles(), QStringList());
    QVERIFY(s.trayIcon->isVisible());
    // The check is over, so the icon that stays must no longer speak of checking or downloading.
    QVERIFY2(!s.trayIcon->toolTip().startsWith("Comprobando") && !s.trayIcon->toolTip().startsWith("Descargando"),
             qPrintable(s.trayIcon->toolTip()));
    QVERIFY(m_ends.isEmpty());
    QVERIFY(endsWithTheDesigner());
}

// A name the server sends in Latin-1 cannot be asked for by the name it was read as; the rest
// of the set still goes in.
void TstStartup::nameThatIsNotUtf8IsPassedOver()
{
    QVERIFY(startFtp({{"Pelmora", 2030}}));
    m_ftp->stop();
    // In Latin-1 the "é" is the single byte E9, which is not valid UTF-8 before a full stop. The
    // size 11 given for the other file is that of its content, "new Pelmora".
    m_ftp->setListing("/", {},
                      {"type=file;size=11;modify=20300101000000; Pelmora",
                       QStringLiteral("type=file;size=3;modify=20300101000000; café.txt")},
                      "latin-1");
    QVERIFY(m_ftp->start());
    qputenv("PELMORA_UPDATEFTP_HOST", QStringLiteral("127.0.0.1:%1").arg(m_ftp->port()).toLatin1());
    makeLocal("Pelmora", 2020);
    // An older local copy, so that the file is due by its time and is left out because of its name
    // alone.
    makeLocal(QStringLiteral("café.txt"), 2020);
    writeConfig(config("1"));
    Startup s({"Velanto"});
    QVERIFY(offerTakenWhole(s));
    QCOMPARE(updateFiles(), QStringList{"Pelmora"});
}

void TstStartup::unsavableFileIsReported()
{
    QVERIFY(startFtp({{"Pelmora", 2030}}));
    makeLocal("Pelmora", 2020);
    // A file where the staging folder should go.
    QVERIFY(writeFile(file("update.partial"), "no folder"));
    writeConfig(config("1"));
    Startup s({"Velanto"});
    QVERIFY(waitForOffer(s));
    clickInstalar(s);
    QVERIFY(waitForBox());
    QCOMPARE(m_boxes[0].title, QStringLiteral("FTP"));
    // The message names the file by its path on the server and then gives the reason, which
    // depends on the system and is therefore not compared.
    QVERIFY2(m_boxes[0].text.startsWith(QStringLiteral("Unable to save the file /Pelmora: ")), qPrintable(m_boxes[0].text));
    QVERIFY(m_boxes[0].text.endsWith('.'));
    QVERIFY(updateFiles().isEmpty());
    QVERIFY(m_ends.isEmpty());
    // Nothing more is fetched; the run ends with the designer.
    QVERIFY(endsWithTheDesigner());
}
// "Más adelante" puts the offer away but not the session: the client is still logged in, nothing
// is fetched, and the run goes on until the designer ends.
void TstStartup::laterLeavesTheConnection()
{
    QVERIFY(startFtp({{"Pelmora", 2030}}));
    makeLocal("Pelmora", 2020);
    writeConfig(config("1"));
    Startup s({"Velanto"});
    QVERIFY(waitForOffer(s));
    s.findChild<QPushButton *>("btnMasAdelante")->click();
    QVERIFY(!s.isVisible());
    QVERIFY(!s.trayIcon->isVisible());
    QTest::qWait(300);
    QCOMPARE(s.ftp->state(), FtpClient::LoggedIn);
    QVERIFY(updateFiles().isEmpty());
    QVERIFY(m_ends.isEmpty());
}

void TstStartup::downloadsOverFtps()
{
    QVERIFY(startFtp({{"Pelmora", 2030}, {"templates/t.pmd", 2030}}, true));
    makeLocal("Pelmora", 2020);
    makeLocal("templates/t.pmd", 2020);
    writeConfig(config("1"));
    Startup s({"Velanto"});
    QVERIFY(waitForOffer(s));
    clickInstalar(s);
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 1, Wait);
    QCOMPARE(updateFiles(), (QStringList{"Pelmora", "templates/t.pmd"}));
    // The peer notes each command with the kind of connection it came over. The last of the three
    // checks is the important one: no user name may have gone out before the encryption was in
    // place.
    const QStringList received = m_ftp->commandsReceived();
    QVERIFY(received.contains("tls USER"));
    QVERIFY(received.contains("tls RETR"));
    QVERIFY(!received.contains("plain USER"));
}

void TstStartup::instalarAfterTheServerDroppedReconnects()
{
    QVERIFY(startFtp({{"Pelmora", 2030}}));
    m_ftp->stop();
    // Set between stop and start, so that the session is dropped for idleness while the offer
    // waits for an answer.
    m_ftp->setIdleTimeout(1);
    QVERIFY(m_ftp->start());
    qputenv("PELMORA_UPDATEFTP_HOST", QStringLiteral("127.0.0.1:%1").arg(m_ftp->port()).toLatin1());
    makeLocal("Pelmora", 2020);
    writeConfig(config("1"));
    Startup s({"Velanto"});
    QSignalSpy states(s.ftp, &FtpClient::stateChanged);
    QVERIFY(waitForOffer(s));
    // The idle server ends the session while the offer waits; nothing asks for it again yet.
    QTRY_COMPARE_WITH_TIMEOUT(s.ftp->state(), FtpClient::Unconnected, Wait);
    // Five times the reconnection pause: while the offer is open, a lost session must not be
    // renewed until the button asks for the files.
    QTest::qWait(500);
    QCOMPARE(s.ftp->state(), FtpClient::Unconnected);
    clickInstalar(s);
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 1, Wait);
    QCOMPARE(m_boxes[0].title, QStringLiteral("Pelmora se ha actualizado con éxito."));
    QCOMPARE(updateFiles(), QStringList{"Pelmora"});
}

void TstStartup::lostConnectionRetriesAreBounded()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    // The number is noted and the listener closed, so the port was free a moment ago and
    // connections to it are refused.
    const quint16 port = probe.serverPort();
    probe.close();
    qputenv("PELMORA_UPDATEFTP_HOST", QStringLiteral("127.0.0.1:%1").arg(port).toLatin1());
    startupTiming().reconnectAttempts = 3;
    startupTiming().reconnectPauseMs = 200;
    writeConfig(config("1"));
    Startup s({"Velanto"});
    // The spy is made after the constructor, and the four lookups expected below include the first
    // try, so the first change of state has to come once the constructor has returned.
    QSignalSpy states(s.ftp, &FtpClient::stateChanged);
    QElapsedTimer clock;
    clock.start();
    auto lookups = [&] {
        int n = 0;
        // A state change is counted when its new state is HostLookup, the one a connection begins
        // with, so the sum is the number of tries.
        for (const QList<QVariant> &args : states)
            n += args.at(0).toInt() == FtpClient::HostLookup;
        return n;
    };
    // The first try and three more, each after its pause.
    QTRY_COMPARE_WITH_TIMEOUT(lookups(), 4, Wait);
    // Three pauses of 200 ms lie between the four tries, so less than 600 ms would mean that a
    // pause was skipped. The wait after it is five pauses long and would show a fifth try.
    QVERIFY(clock.elapsed() >= 3 * 200);
    QTest::qWait(1000);
    QCOMPARE(lookups(), 4);
    QCOMPARE(s.ftp->state(), FtpClient::Unconnected);
    QCOMPARE(designerCalls().size(), 1);
}

void TstStartup::noRetryOnceTheCheckIsOver()
{
    QVERIFY(startFtp({{"Pelmora", 2010}}));
    makeLocal("Pelmora", 2020);
    writeConfig(config("1"));
    Startup s({"Velanto"});
    QSignalSpy states(s.ftp, &FtpClient::stateChanged);
    // Nothing to fetch: the check is over once the tray icon goes.
    QTRY_VERIFY_WITH_TIMEOUT(!s.trayIcon->isVisible(), Wait);
    // The loss of the connection comes after the check has found nothing. It must be accepted as
    // it is, though the same loss during a check would lead to a new try.
    m_ftp->stop();
    QTRY_COMPARE_WITH_TIMEOUT(s.ftp->state(), FtpClient::Unconnected, Wait);
    QTest::qWait(800);
    QCOMPARE(s.ftp->state(), FtpClient::Unconnected);
    int lookups = 0;
    for (const QList<QVariant> &args : states)
        lookups += args.at(0).toInt() == FtpClient::HostLookup;
    QCOMPARE(lookups, 1); // the first connection only
}

// Two runs at once would share the staging folder, each wiping it at its first download.
void TstStartup::secondRunLeavesTheStagingAlone()
{
    QVERIFY(startWalkSet());
    writeConfig(config("1"));
    // Held by a pointer so that it can be destroyed in the middle of the test, which ends its
    // claim to the check.
    auto first = std::make_unique<Startup>(QStringList{"Velanto"});
    QVERIFY(waitForOffer(*first));
    QCOMPARE(logins(), 1);
    {
        Startup second({"Velanto"});
        // The second run does start the programs; what it leaves out is the check, so there is no
        // second login, no window and no tray icon.
        QTRY_COMPARE_WITH_TIMEOUT(designerCalls().size(), 2, Wait);
        QTest::qWait(800);
        QCOMPARE(logins(), 1);
        QVERIFY(!second.isVisible());
        QVERIFY(!second.trayIcon->isVisible());

        clickInstalar(*first);
        QVERIFY(waitForBox());
        QCOMPARE(updateFiles(), walkSet);
    }
    // Once the first run is gone, the next one checks again.
    first.reset();
    // The set from the first run would otherwise make the third start hand over to the update
    // script instead of checking.
    QVERIFY(QDir(file("update")).removeRecursively());
    Startup third({"Velanto"});
    QVERIFY(waitForOffer(third));
    QCOMPARE(logins(), 2);
}

// In these rows the log is sent after exit code 69 whatever the feedback setting, and after other
// codes only with feedback "1". The test mode chooses between the two hosts, and a missing log
// still leads to a request.
void TstStartup::logUpload_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("feedback");
    QTest::addColumn<bool>("testMode");
    QTest::addColumn<bool>("logExists");
    QTest::addColumn<bool>("sent");
    QTest::newRow("error exit, feedback off") << 69 << QByteArray("0") << false << true << true;
    QTest::newRow("normal exit, feedback on") << 0 << QByteArray("1") << false << true << true;
    QTest::newRow("other exit, feedback off") << 1 << QByteArray("0") << false << true << false;
    QTest::newRow("feedback a word counts as off") << 0 << QByteArray("si") << false << true << false;
    QTest::newRow("test mode: the test host") << 69 << QByteArray("0") << true << true << true;
    QTest::newRow("no log: an empty body") << 69 << QByteArray("0") << false << false << true;
}

void TstStartup::logUpload()
{
    QFETCH(int, exitCode);
    QFETCH(QByteArray, feedback);
    QFETCH(bool, testMode);
    QFETCH(bool, logExists);
    QFETCH(bool, sent);
    // Both hosts run in every row, so a request that went to the wrong one is seen and not lost.
    HttpPeer production, test;
    production.setDefaultAnswer(HttpPeer::Answer::text("ok"));
    test.setDefaultAnswer(HttpPeer::Answer::text("ok"));
    QVERIFY(production.start());
    QVERIFY(test.start());
    qputenv("PELMORA_WEB_HOST", production.hostAndPort().toLatin1());
    qputenv("PELMORA_WEB_TEST_HOST", test.hostAndPort().toLatin1());
    writeConfig(config("0", feedback, testMode ? "80081" : "18008"));
    // The "ñ" takes two bytes in UTF-8. The body is compared with these bytes, so a conversion on
    // the way to the server would show.
    const QByteArray log = "INFO - [2026.01.01 10:00:00] Inicio Pelmora\nINFO - ñ\n";
    if (logExists)
        QVERIFY(writeFile(file("pelmora.log"), log));
    Startup s({"Velanto"});
    QTRY_COMPARE_WITH_TIMEOUT(designerCalls().size(), 1, Wait);
    release(exitCode);

    // Either way the designer's end is the end of the run: after the upload, or at once.
    QVERIFY(waitForEnd());
    QCOMPARE(m_ends, QList<int>{0});
    QVERIFY(!s.trayIcon->isVisible());
    if (!sent) {
        // Time for a request sent by mistake to arrive; the end of the run alone would not rule it
        // out.
        QTest::qWait(300);
        QVERIFY(production.requests().isEmpty() && test.requests().isEmpty());
        return;
    }
    const QList<HttpPeer::Request> requests = (testMode ? test : production).requests();
    QCOMPARE((testMode ? production : test).requests().size(), 0);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].method, QStringLiteral("POST"));
    QCOMPARE(requests[0].path, QStringLiteral("/public/send_log/"));
    QCOMPARE(requests[0].body, logExists ? log : QByteArray());
}

void TstStartup::designerEndingDuringDownloadsWaitsForThem_data()
{
    QTest::addColumn<bool>("upload");
    QTest::newRow("with a log upload") << true;
    QTest::newRow("without one") << false;
}

// The designer ends while the set arrives: the run waits for the downloads, then ends without
// the box.
void TstStartup::designerEndingDuringDownloadsWaitsForThem()
{
    QFETCH(bool, upload);
    HttpPeer web;
    QVERIFY(startWeb(web));
    // The first download's connection drops; the next session comes after a long pause, so the
    // designer's end and its upload fall inside the downloads.
    FtpPeer::Fault fault;
    fault.verb = "RETR";
    fault.action = FtpPeer::Fault::DropMidway;
    QVERIFY(startWalkSet({fault}));
    // The pause has to outlast the designer's end, the upload and the 600 ms wait below. With the
    // 100 ms of init() the downloads could be finished before the checks that the run is still
    // waiting for them.
    startupTiming().reconnectPauseMs = 2500;
    writeConfig(config("1", upload ? "1" : "0"));
    Startup s({"Velanto"});
    QVERIFY(waitForOffer(s));
    clickInstalar(s);
    // A RETR at the server proves that the downloads have begun, so the designer's end really
    // falls among them.
    QTRY_VERIFY_WITH_TIMEOUT(!m_ftp->commandsReceived().filter(" RETR").isEmpty(), Wait);
    release(0);
    QTRY_COMPARE_WITH_TIMEOUT(s.designerProcess->state(), QProcess::NotRunning, Wait);
    if (upload)
        QVERIFY(web.waitForRequests(1, Wait));
    QTest::qWait(600);
    QVERIFY(m_ends.isEmpty());
    QVERIFY(updateFiles().isEmpty());

    QVERIFY(waitForEnd());
    QCOMPARE(m_ends, QList<int>{0});
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(updateFiles(), walkSet);
    QCOMPARE(web.requests().size(), upload ? 1 : 0);
}

// A reply that streams without end is cut once its kept start is full; the run then ends as
// after any reply.
void TstStartup::endlessLogReplyIsCut()
{
    QTcpServer web;
    QVERIFY(web.listen(QHostAddress::LocalHost, 0));
    qint64 sent = 0;
    const QByteArray chunk(64 * 1024, 'x');
    QObject::connect(&web, &QTcpServer::newConnection, &web, [&] {
        QTcpSocket *socket = web.nextPendingConnection();
        // Adds a chunk only while less than one is waiting to be written, so the endless reply
        // does not pile up in this process. Each bytesWritten calls it again, which keeps the
        // stream going until the client closes.
        auto more = [socket, &sent, &chunk] {
            if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < chunk.size()) {
                sent += socket->write(chunk);
            }
        };
        // One request may arrive in several pieces and raise readyRead for each. The property
        // makes sure that the header is written once. It states no length, so for the client the
        // reply ends only with the connection.
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, more] {
            socket->readAll();
            if (socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
            more();
        });
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
    });
    qputenv("PELMORA_WEB_HOST", QStringLiteral("127.0.0.1:%1").arg(web.serverPort()).toLatin1());
    writeConfig(config("0", "1"));
    Startup s({"Velanto"});
    QTRY_COMPARE_WITH_TIMEOUT(designerCalls().size(), 1, Wait);
    // The server never finishes its reply, so this end can come only because the client cut it.
    // The check after it makes sure that a reply was under way at all.
    QVERIFY(endsWithTheDesigner());
    QVERIFY(sent > 0);
    web.close();
}
// The enumeration is passed as int because the data table needs a type known to Qt's meta-type
// system.
void TstStartup::updateScriptInstallsWholeOrNothing_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("whole");
    QTest::newRow("the whole set, names beginning with -") << int(InstallFault::None) << true;
    QTest::newRow("as an ordinary user, a folder it may not write") << int(InstallFault::ReadOnlyFolder) << false;
    QTest::newRow("a folder where a file of the set goes") << int(InstallFault::FolderInTheWay) << false;
}

// The shipped rAll.sh, run as Velanto runs it, with a stand-in Velanto recording its restart.
void TstStartup::updateScriptInstallsWholeOrNothing()
{
    QFETCH(int, fault);
    QFETCH(bool, whole);
    // A folder the ordinary user can reach.
    QTemporaryDir programs(QStringLiteral("/tmp/pelmora-install-XXXXXX"));
    QVERIFY(programs.isValid());
    const QString folder = programs.path();
    QVERIFY(makeInstall(folder, InstallFault(fault)));
    QStringList prefix;
    const QString blocked = folder + '/' + blockedFolder;
    if (InstallFault(fault) == InstallFault::ReadOnlyFolder) {
        // The tree goes to the ordinary user, and then the one folder goes back to root with mode
        // 0755, which others can read but not write. The order matters, as giveTree() would hand
        // that folder over with the rest. setpriv then starts the script as that user.
        if (runningAsRoot()) {
            QVERIFY(QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ReadOther | QFile::ExeOther));
            QVERIFY(giveTree(folder, OrdinaryUid, OrdinaryGid));
            QVERIFY(::lchown(QFile::encodeName(blocked).constData(), 0, 0) == 0);
            QVERIFY(::chmod(QFile::encodeName(blocked).constData(), 0755) == 0);
            prefix = QStringList{"setpriv", QStringLiteral("--reuid=%1").arg(OrdinaryUid),
                                 QStringLiteral("--regid=%1").arg(OrdinaryGid), "--clear-groups"};
        } else {
            // The owner loses the right to write in the folder, which is enough when the tests do
            // not run as root.
            QVERIFY(::chmod(QFile::encodeName(blocked).constData(), 0555) == 0);
        }
    }
    QProcess run;
    // The result is kept and checked after the folder has its mode back. A failed check before
    // that would return with a folder whose content QTemporaryDir could not delete.
    const bool ended = runScript(folder, prefix, QProcessEnvironment::systemEnvironment(), &run);
    ::chmod(QFile::encodeName(blocked).constData(), 0755);
    QVERIFY(ended);
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    // The script ends with 0 even when the set could not go in; the failure is told to Velanto
    // through the argument "-failed".
    QCOMPARE(run.exitCode(), 0);
    verifyInstall(folder, whole);
    QCOMPARE(calls(folder, "velanto"), QStringList{whole ? "args=-ok" : "args=-failed"});
}

void TstStartup::updateScriptKilledAtAnyStep_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("whole");
    QTest::newRow("the set goes in") << int(InstallFault::None) << true;
    QTest::newRow("the set cannot go in") << int(InstallFault::FolderInTheWay) << false;
}

// The script is killed right after each of its steps in turn; the next start of Velanto meets
// what the kill left and the set ends whole in place, or wholly set aside with the old files back.
void TstStartup::updateScriptKilledAtAnyStep()
{
    QFETCH(int, fault);
    QFETCH(bool, whole);
    // The wrappers are made once for all steps; the installation is made anew for each, so that
    // every kill meets the same starting state.
    QTemporaryDir tools;
    QVERIFY(makeKillingTools(tools.path()));
    const QString setsid = QStandardPaths::findExecutable("setsid");
    QVERIFY(!setsid.isEmpty());
    int kills = 0;
    for (int step = 1;; ++step) {
        // A bound for a script that keeps being killed: without it the loop would have no end if
        // the run never came through.
        QVERIFY2(step < 200, "the script never reached its end");
        QTemporaryDir programs;
        const QString folder = programs.path();
        QVERIFY(makeInstall(folder, InstallFault(fault)));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The folder of the wrappers goes first, so the script finds them before the real
        // commands. This environment belongs to the child alone: when Startup runs the script
        // again below, it uses the plain commands.
        env.insert("PATH", tools.path() + ':' + env.value("PATH"));
        env.insert("KILL_AT", QString::number(step));
        env.insert("STEP_FILE", tools.filePath("steps"));
        // The count has to begin at 1 again for each run; with the old number still in the file
        // KILL_AT would be missed.
        QFile::remove(tools.filePath("steps"));
        QProcess run;
        // In a process group of its own, which the kill takes whole.
        QVERIFY(runScript(folder, {setsid}, env, &run));
        if (run.exitStatus() == QProcess::NormalExit) {
            // No kill came: the step lies past the script's last.
            QCOMPARE(run.exitCode(), 0);
            verifyInstall(folder, whole);
            break;
        }
        ++kills;
        // The kill falls on one of the counted commands, and the restart of Velanto comes after
        // the last of those, so no restart can have been recorded yet.
        QVERIFY2(calls(folder, "velanto").isEmpty(), qPrintable(QString::number(step)));

        Platform::setProgramsDir(folder);
        m_ends.clear();
        {
            // Stands for the user's next start. An end in m_ends means that it handed over to the
            // script, whose restart of Velanto is then waited for; without one the programs were
            // started as usual. The list was cleared above, so that an end from an earlier step is
            // not taken for this one's.
            Startup next({"Velanto"});
            // Handed over to the script again, unless the kill left nothing of the install to do.
            if (!m_ends.isEmpty())
                QTRY_COMPARE_WITH_TIMEOUT(calls(folder, "velanto").size(), 1, Wait);
        }
        const QStringList restarts = calls(folder, "velanto");
        QVERIFY2(restarts.isEmpty() || restarts == QStringList{whole ? "args=-ok" : "args=-failed"},
                 qPrintable(QString::number(step) + ' ' + restarts.join(' ')));
        verifyInstall(folder, whole);
        // verifyInstall() cannot say at which step it failed, so the number is added here.
        if (QTest::currentTestFailed())
            qWarning("after a kill at step %d", step);
        QTest::qWait(100); // the stand-ins of a start as usual end
    }
    // Were the wrappers not used at all, the first run would end normally and the test would pass
    // without a single kill.
    QVERIFY(kills > 10);
    Platform::setProgramsDir(m_dir->path());
}

// Without the script the set would be handed over at every start, and the designer would never
// start again.
void TstStartup::updateScriptThatCannotStartSetsTheSetAside()
{
    // The constructor then finds a set but nothing to install it with. It moves the set to
    // "update.failed", tells the user and starts the old version in the same run.
    QVERIFY(QFile::remove(file(Platform::updateScriptName())));
    QVERIFY(writeFile(file("update/Pelmora"), "nuevo"));
    QVERIFY(writeFile(file("update/templates/t.pmd"), "nueva"));
    writeConfig(config("0"));
    Startup s({"Velanto"});
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].title, QStringLiteral("Pelmora no se ha podido actualizar."));
    QTRY_COMPARE_WITH_TIMEOUT(designerCalls().size(), 1, Wait);
    QVERIFY(m_ends.isEmpty());
    QCOMPARE(allEntries(file("update")), QStringList());
    QCOMPARE(filesBelow(file("update.failed")), (QStringList{"Pelmora", "templates/t.pmd"}));
    QCOMPARE(readFile(file("Pelmora")), QByteArray(designerScript));
}

// Child mode of this executable: Velanto in the programs' folder given, accepting the offer.
constexpr char velantoChildArgument[] = "--velanto-accepting";

void TstStartup::killedDuringDownloadsLeavesNoPartialSet()
{
    // A small file and a large one: the kill comes while the large one arrives.
    QVERIFY(startFtp({{"a.dll", 2030}}));
    // Large enough for the kill to come while it is still on its way, after the small file is
    // complete.
    QByteArray large(64 * 1024 * 1024, 'z');
    QVERIFY(writeFile(m_serverHome->filePath("z.bin"), large));
    QVERIFY(FtpPeer::setModificationTime(m_serverHome->filePath("z.bin"), at(2030)));
    makeLocal("a.dll", 2020);
    makeLocal("z.bin", 2020);
    writeConfig(config("1"));

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setStandardOutputFile(QProcess::nullDevice());
    // The child inherits the environment set by startFtp() and so reaches the same server. It does
    // not run init(), so it has the normal waits and no hooks.
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(velantoChildArgument), m_dir->path()});
    QVERIFY(child.waitForStarted(Wait));
    const QString staging = file("update.partial");
    // The first file whole, and the second one asked for.
    const bool both = QTest::qWaitFor([&] {
        return QFileInfo::exists(staging + "/a.dll") && m_ftp->commandsReceived().filter(" RETR").size() >= 2;
    }, Wait);
    // On this platform kill() sends SIGKILL, so the child has no chance to tidy up and the disk
    // stays as a crash would leave it.
    child.kill();
    QVERIFY(child.waitForFinished(Wait));
    QVERIFY(both);
    // Under its final name the file is complete, so the kill came too late for the case to be
    // tested. That depends on the speed of the machine, hence a skip and not a failure.
    if (QFileInfo::exists(staging + "/z.bin"))
        QSKIP("the machine fetched the whole set before the kill came");
    QCOMPARE(allEntries(file("update")), QStringList());

    // The next start is no update; its check fetches the whole set again.
    Startup s({"Velanto"});
    QVERIFY(m_ends.isEmpty());
    QVERIFY(waitForOffer(s));
    clickInstalar(s);
    // A longer limit than usual, as the large file is fetched once more from the beginning.
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 1, 60000);
    QCOMPARE(updateFiles(), (QStringList{"a.dll", "z.bin"}));
    QVERIFY(readFile(file("update/z.bin")) == large);
    QVERIFY(!QFileInfo::exists(staging));
}

// Runs the tests, or, given the child argument and a folder, a plain Velanto that accepts its
// offer. The child argument is looked for first because QTest would reject it as an unknown
// option.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], velantoChildArgument) == 0) {
        initVelantoResources();
        QApplication::setQuitOnLastWindowClosed(false);
        Platform::setProgramsDir(QString::fromLocal8Bit(argv[2]));
        Startup velanto({QStringLiteral("Velanto")});
        // Looks every 20 ms whether the window is up and then presses the button. The click hides
        // the window, so the following ticks find nothing to press.
        QTimer accept;
        QObject::connect(&accept, &QTimer::timeout, &velanto, [&velanto] {
            if (velanto.isVisible())
                velanto.findChild<QPushButton *>("btnInstalar")->click();
        });
        accept.start(20);
        return app.exec();
    }
    TstStartup test;
    // qExec() returns the number of failed tests, so the exit code is 0 when none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
