/*
 * Checks where the accompanying programs, tools and update script are looked for. The programs'
 * folder is state of the whole process: setProgramsDir changes it and no test puts it back. Qt
 * Test runs the slots in the order they are declared, so defaultIsFolderAtStart has to stay first,
 * and the later tests set a folder of their own before asking for paths.
 */
#include "programfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestProgramFiles : public QObject
{
    Q_OBJECT

private slots:
    void defaultIsFolderAtStart();
    void setProgramsDirMakesAbsolute();
    void programPath();
    void toolPath_data();
    void toolPath();
    void updateScript();

private:
    // Taken when the test object is constructed, before a test can change the current folder.
    QString m_startFolder = QDir::currentPath();
};

static bool writeScript(const QString &path, bool executable)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    // setPermissions replaces the whole mode, so a plain file ends up as 0600 and an executable
    // one as 0700, whatever the umask.
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    return file.setPermissions(permissions);
}

void TestProgramFiles::defaultIsFolderAtStart()
{
    // Runs first: nothing has set the folder yet.
    QCOMPARE(Platform::programsDir(), m_startFolder);
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    // The designer's current folder follows the open album; the programs' folder stays.
    QCOMPARE(Platform::programsDir(), m_startFolder);
    // Goes back before the temporary folder is deleted, so the process is not left in a folder
    // that is gone.
    QVERIFY(QDir::setCurrent(m_startFolder));
}

void TestProgramFiles::setProgramsDirMakesAbsolute()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir().mkpath(dir.filePath("Pelmora")));
    QVERIFY(QDir::setCurrent(dir.path()));
    Platform::setProgramsDir("./Pelmora/../Pelmora/");
    // Leaves the folder before programsDir is read. A path kept relative and resolved late would
    // come out below m_startFolder.
    QVERIFY(QDir::setCurrent(m_startFolder));
    QCOMPARE(Platform::programsDir(), QDir::cleanPath(QDir(dir.path()).absolutePath() + "/Pelmora"));
}

void TestProgramFiles::programPath()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder stays empty, so the paths below are formed from the name alone, whether or not
    // the program exists.
    Platform::setProgramsDir(dir.path());
#ifdef Q_OS_WIN
    QCOMPARE(Platform::programPath("Dokari"), dir.path() + "/Dokari.exe");
    QCOMPARE(Platform::programPath("Pelmora"), dir.path() + "/Pelmora.exe");
#else
    QCOMPARE(Platform::programPath("Dokari"), dir.path() + "/Dokari");
    QCOMPARE(Platform::programPath("Pelmora"), dir.path() + "/Pelmora");
#endif
}

void TestProgramFiles::toolPath_data()
{
    QTest::addColumn<QString>("local");  // "executable", "plain file", "folder" or "" (none)
    QTest::addColumn<bool>("onPath");
    // A word and not a path, because the temporary folders get their names when the test runs.
    QTest::addColumn<QString>("expected"); // "local", "path" or ""

    QTest::newRow("programs' folder first") << "executable" << true << "local";
    QTest::newRow("only in programs' folder") << "executable" << false << "local";
    QTest::newRow("only on PATH") << "" << true << "path";
    QTest::newRow("local copy not executable") << "plain file" << true << "path";
    // A folder normally carries the execute bit too, so checking that bit alone would accept it.
    QTest::newRow("folder of that name") << "folder" << true << "path";
    QTest::newRow("nowhere") << "" << false << "";
}

void TestProgramFiles::toolPath()
{
#ifdef Q_OS_WIN
    QSKIP("the fixture writes shell scripts");
#endif
    QFETCH(QString, local);
    QFETCH(bool, onPath);
    QFETCH(QString, expected);

    QTemporaryDir programs;
    QTemporaryDir bin;
    QVERIFY(programs.isValid() && bin.isValid());
    // A tool name nothing on the machine is called, so the real PATH cannot answer.
    const QString tool = QStringLiteral("pelmora-test-tool");
    const QString localPath = programs.filePath(tool);
    const QString pathCopy = bin.filePath(tool);
    if (local == QLatin1String("executable"))
        QVERIFY(writeScript(localPath, true));
    else if (local == QLatin1String("plain file"))
        QVERIFY(writeScript(localPath, false));
    else if (local == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(localPath));
    if (onPath)
        QVERIFY(writeScript(pathCopy, true));

    const QByteArray oldPath = qgetenv("PATH");
    // bin goes in front even when onPath is false; it is then empty, and the search falls through
    // to the old PATH.
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + oldPath);
    Platform::setProgramsDir(programs.path());
    const QString found = Platform::toolPath(tool);
    // Restored before the comparisons, because a failing QCOMPARE returns and would leave the
    // changed PATH to later rows.
    qputenv("PATH", oldPath);

    if (expected == QLatin1String("local"))
        QCOMPARE(found, localPath);
    else if (expected == QLatin1String("path"))
        QCOMPARE(found, pathCopy);
    else
        QCOMPARE(found, QString());
}

void TestProgramFiles::updateScript()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Platform::setProgramsDir(dir.path());
#ifdef Q_OS_WIN
    QCOMPARE(Platform::updateScriptName(), QStringLiteral("rAll.bat"));
#else
    QCOMPARE(Platform::updateScriptName(), QStringLiteral("rAll.sh"));
#endif
    // No script is written to the folder, so the path has to come back without one being there.
    QCOMPARE(Platform::updateScriptPath(), dir.path() + '/' + Platform::updateScriptName());
}

QTEST_MAIN(TestProgramFiles)
#include "tst_programfiles.moc"
