/*
 * Looks up names on a real disk without regard to case and compares the paths that come back, then
 * checks which time stands for a file's creation. The test functions share one temporary folder,
 * which initTestCase has to fill first. Data rows give the expected entry relative to that folder,
 * and the test functions turn it into a full path; an empty entry means that nothing may be found.
 */
#include "filelookup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestFileLookup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void findFileCaseInsensitive_data();
    void findFileCaseInsensitive();
    void resolveCaseInsensitive_data();
    void resolveCaseInsensitive();
    void creationTimeOfRegularFile();
    void creationTimeFallsBackToModification();
    void creationTimeOfMissingFile();

private:
    QTemporaryDir m_dir;
};

static bool touch(const QString &path)
{
    QFile file(path);
    // Opening for writing creates the file empty, and the destructor closes it.
    return file.open(QIODevice::WriteOnly);
}

void TestFileLookup::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A style made on Windows: names on disk differ in case from the names in its files.
    QVERIFY(QDir().mkpath(m_dir.filePath("Containers")));
    QVERIFY(touch(m_dir.filePath("Portada.PNG")));
    QVERIFY(touch(m_dir.filePath("Containers/abc.JPG")));
    // Lies beside Containers, so the "climbing out" row names a file that does exist and has to be
    // refused for its "..".
    QVERIFY(touch(m_dir.filePath("outside.jpg")));
#ifndef Q_OS_WIN
    // Both spellings on a case-sensitive disk: the exact one must win.
    QVERIFY(touch(m_dir.filePath("fondo.jpg")));
    QVERIFY(touch(m_dir.filePath("FONDO.jpg")));
#endif
}

void TestFileLookup::findFileCaseInsensitive_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found"); // relative to the folder, "" for none

    QTest::newRow("exact") << "Portada.PNG" << "Portada.PNG";
    QTest::newRow("other case") << "portada.png" << "Portada.PNG";
    QTest::newRow("folder in other case") << "containers" << "Containers";
    QTest::newRow("missing") << "contraportada.png" << "";
    QTest::newRow("not a plain name") << "../outside.jpg" << "";
    QTest::newRow("empty") << "" << "";
#ifndef Q_OS_WIN
    // Both files match either name once case is ignored. Asking for one and then the other fails a
    // lookup that returns the first match in listing order.
    QTest::newRow("exact lower first") << "fondo.jpg" << "fondo.jpg";
    QTest::newRow("exact upper first") << "FONDO.jpg" << "FONDO.jpg";
#endif
}

void TestFileLookup::findFileCaseInsensitive()
{
    QFETCH(QString, name);
    QFETCH(QString, found);
    const QString folder = m_dir.filePath("Containers/..");
    // cleanPath folds "Containers/..", so "portada.png" has to come back as the temporary folder
    // plus "/Portada.PNG", with no ".." left in it.
    const QString expected = found.isEmpty() ? QString() : QDir::cleanPath(folder) + '/' + found;
    QCOMPARE(Platform::findFileCaseInsensitive(folder, name), expected);
}

void TestFileLookup::resolveCaseInsensitive_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("found");
    QTest::newRow("slash") << "containers/ABC.jpg" << "Containers/abc.JPG";
    QTest::newRow("backslash") << "CONTAINERS\\abc.jpg" << "Containers/abc.JPG";
    QTest::newRow("missing file") << "containers/xyz.jpg" << "";
    QTest::newRow("climbing out") << "containers/../outside.jpg" << "";
    // abc.JPG is there, so it is the empty component between the two separators that has to stop
    // the search.
    QTest::newRow("double separator") << "containers//abc.jpg" << "";
}

void TestFileLookup::resolveCaseInsensitive()
{
    QFETCH(QString, relative);
    QFETCH(QString, found);
    const QString expected = found.isEmpty() ? QString() : m_dir.path() + '/' + found;
    QCOMPARE(Platform::resolveCaseInsensitive(m_dir.path(), relative), expected);
}

void TestFileLookup::creationTimeOfRegularFile()
{
    const QString path = m_dir.filePath("old.jpg");
    QVERIFY(touch(path));
    const QDateTime modified(QDate(2001, 5, 17), QTime(10, 0), Qt::UTC);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();

    // QFileInfo caches what it reads, so it is made after the time is set and the file closed.
    const QFileInfo info(path);
    const QDateTime created = Platform::creationTime(info);
    QVERIFY(created.isValid());
    // Whether a birth time is reported depends on the file system; without one, the 2001
    // modification time has to be the answer.
    if (info.birthTime().isValid())
        QCOMPARE(created, info.birthTime());
    else
        QCOMPARE(created.toUTC(), modified);
}

void TestFileLookup::creationTimeFallsBackToModification()
{
    // Files under /proc carry a modification time but no creation time.
    const QFileInfo info(QStringLiteral("/proc/self/status"));
    if (!info.exists() || info.birthTime().isValid() || !info.lastModified().isValid())
        QSKIP("no file without a creation time on this system");
    QCOMPARE(Platform::creationTime(info), info.lastModified());
}

void TestFileLookup::creationTimeOfMissingFile()
{
    QVERIFY(!Platform::creationTime(QFileInfo(m_dir.filePath("missing.jpg"))).isValid());
}

QTEST_MAIN(TestFileLookup)
#include "tst_filelookup.moc"
