/*
 * Checks the rules that keep names and paths within a folder, and the conversion of package paths
 * between separator styles. insideFolder and childPath work on the tree of folders and links that
 * initTestCase builds under m_root, so they depend on it having run. The tests of plain
 * components, native paths and package names compare strings and need no files, while
 * packagePathFromArgument makes a temporary folder of its own because its answer depends on what
 * exists.
 */
#include "pathnames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestPathNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void plainPathComponent_data();
    void plainPathComponent();
    void insideFolder_data();
    void insideFolder();
    void childPath_data();
    void childPath();
    void nativePackagePath();
    void packageFileName_data();
    void packageFileName();
    void packagePathFromArgument();

private:
    QTemporaryDir m_dir;
    QString m_root;
};

void TestPathNames::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // root/ holds an album; outside/ and root2/ lie beside it; two links in root point out.
    m_root = m_dir.filePath("root");
    QVERIFY(QDir().mkpath(m_root + "/sub"));
    QVERIFY(QDir().mkpath(m_dir.filePath("outside")));
    QVERIFY(QDir().mkpath(m_dir.filePath("root2")));
    QFile file(m_root + "/sub/file.jpg");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
#ifndef Q_OS_WIN
    // QFile::link takes the target first and the link's own name second.
    QVERIFY(QFile::link(m_dir.filePath("outside"), m_root + "/link"));
    // The target is never made, so QFile::exists reports false for this link although the link
    // itself is there. Code that took it for a free name would end up writing to outside/not-yet.
    QVERIFY(QFile::link(m_dir.filePath("outside/not-yet"), m_root + "/dangling"));
    QVERIFY(QFile::link(m_root + "/sub", m_root + "/inner"));
#endif
}

void TestPathNames::plainPathComponent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");

    QTest::newRow("file name") << "IMG_0001.JPG" << true;
    QTest::newRow("blanks and accents") << QString::fromUtf8("Boda de Ñandú 2009") << true;
    QTest::newRow("leading dot") << ".thumbs" << true;
    QTest::newRow("three dots") << "..." << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("leading slash") << "/etc" << false;
    // The backslash and colon rows have no platform guard: both characters are refused even where
    // the file system allows them in a name.
    QTest::newRow("backslash") << "..\\windows" << false;
    QTest::newRow("drive") << "C:" << false;
    QTest::newRow("colon inside") << "a:b.jpg" << false;
    QTest::newRow("line feed") << "a\nb" << false;
    QTest::newRow("tab") << "\t" << false;
    // This string has length one, unlike QString(), so the row tests the character and not the
    // empty name.
    QTest::newRow("nul") << QString(QChar(0)) << false;
    // 0x7f lies above the printable ASCII characters, so a check for codes below 0x20 alone would
    // let it through.
    QTest::newRow("delete") << "a\x7f" << false;
    // Built from a QChar because narrow literals are read as UTF-8, where a lone byte 0x85 is no
    // character.
    QTest::newRow("C1 control") << QString(QChar(0x85)) << false;
}

void TestPathNames::plainPathComponent()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(Platform::isPlainPathComponent(name), plain);
}

void TestPathNames::insideFolder_data()
{
    QTest::addColumn<QString>("relative"); // to the temporary folder
    QTest::addColumn<bool>("inside");      // of root

    QTest::newRow("existing file") << "root/sub/file.jpg" << true;
    QTest::newRow("existing folder") << "root/sub" << true;
    // Neither "new" nor the file exists, so the answer cannot rest on resolving the complete path
    // on disk.
    QTest::newRow("not yet made") << "root/new/deeper.jpg" << true;
    QTest::newRow("the folder itself") << "root" << false;
    QTest::newRow("the folder with slash") << "root/" << false;
    QTest::newRow("up and out") << "root/../outside" << false;
    // The first ".." cancels sub and the second cancels root, which leaves outside/x.jpg.
    QTest::newRow("up and out, not made") << "root/sub/../../outside/x.jpg" << false;
    QTest::newRow("up and back in") << "root/sub/../sub/file.jpg" << true;
    // The path starts with the same characters as root, so a bare prefix comparison without the
    // separator would accept it.
    QTest::newRow("sibling sharing the prefix") << "root2/x.jpg" << false;
    QTest::newRow("parent") << "" << false;
#ifndef Q_OS_WIN
    QTest::newRow("link pointing out") << "root/link/x.jpg" << false;
    QTest::newRow("dangling link pointing out") << "root/dangling" << false;
    QTest::newRow("below a dangling link") << "root/dangling/x.jpg" << false;
    QTest::newRow("link pointing in") << "root/inner/file.jpg" << true;
#endif
}

void TestPathNames::insideFolder()
{
    QFETCH(QString, relative);
    QFETCH(bool, inside);
    // Joined as plain text, so ".." and a trailing slash reach the function just as the row has
    // them.
    QCOMPARE(Platform::isInsideFolder(m_root, m_dir.path() + '/' + relative), inside);
}

void TestPathNames::childPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("existing") << "sub" << true;
    QTest::newRow("new") << "album.pmx" << true;
    QTest::newRow("dot dot") << ".." << false;
    // The file exists inside root, but a child's name has to be a single component.
    QTest::newRow("two components") << "sub/file.jpg" << false;
#ifndef Q_OS_WIN
    // The name itself is plain and the link lies in root; it is the target that rules it out.
    QTest::newRow("link pointing out") << "link" << false;
#endif
}

void TestPathNames::childPath()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(Platform::childPath(m_root, name), accepted ? m_root + '/' + name : QString());
}

void TestPathNames::nativePackagePath()
{
#ifdef Q_OS_WIN
    QCOMPARE(Platform::nativePackagePath("C:/Pelmora/tmp/00012_00000345_0a1b2c3d"),
             QStringLiteral("C:\\Pelmora\\tmp\\00012_00000345_0a1b2c3d"));
#else
    QCOMPARE(Platform::nativePackagePath("/opt/pelmora/tmp/00012_00000345_0a1b2c3d"),
             QStringLiteral("/opt/pelmora/tmp/00012_00000345_0a1b2c3d"));
#endif
}

void TestPathNames::packageFileName_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("name");
    QTest::newRow("backslashes") << "C:\\Pelmora\\tmp\\00012_00000345_0a1b2c3d" << "00012_00000345_0a1b2c3d";
    QTest::newRow("slashes") << "/opt/pelmora/tmp/00012_00000345_0a1b2c3d" << "00012_00000345_0a1b2c3d";
    // The last separator of either kind counts: cutting at the last backslash would give
    // "tmp/pkg".
    QTest::newRow("slash after backslash") << "C:\\Pel_mora\\tmp/pkg" << "pkg";
    QTest::newRow("backslash after slash") << "/opt/pel_mora/tmp\\pkg" << "pkg";
    QTest::newRow("bare name") << "00012_00000345_0a1b2c3d" << "00012_00000345_0a1b2c3d";
    QTest::newRow("ends in a separator") << "tmp\\" << "";
}

void TestPathNames::packageFileName()
{
    QFETCH(QString, argument);
    QFETCH(QString, name);
    QCOMPARE(Platform::packageFileName(argument), name);
}

void TestPathNames::packagePathFromArgument()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir().mkdir(dir.filePath("tmp")));
    QFile package(dir.filePath("tmp/00012_00000345_0a1b2c3d"));
    QVERIFY(package.open(QIODevice::WriteOnly));
    package.close();

    // A path written with "\" reaches the file.
    const QString windowsForm = dir.path() + "\\tmp\\00012_00000345_0a1b2c3d";
    QCOMPARE(Platform::packagePathFromArgument(windowsForm), package.fileName());
    QVERIFY(QFileInfo::exists(Platform::packagePathFromArgument(windowsForm)));
    QCOMPARE(Platform::packagePathFromArgument(package.fileName()), package.fileName());
#ifndef Q_OS_WIN
    // Where "\" may stand in a file name, a path that exists as given is kept as given.
    QFile odd(dir.filePath("tmp\\odd"));
    QVERIFY(odd.open(QIODevice::WriteOnly));
    odd.close();
    // "tmp\odd" is one file name directly in the folder. Converting it would give "tmp/odd", which
    // does not exist.
    QCOMPARE(Platform::packagePathFromArgument(odd.fileName()), odd.fileName());
#endif
}

QTEST_MAIN(TestPathNames)
#include "tst_pathnames.moc"
