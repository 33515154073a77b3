/*
 * Checks the user's profile folder, the opening of addresses, the hiding of a folder and the
 * handling of SIGPIPE. initTestCase points the desktop services at a recorder, so the tests see
 * what would have been opened while nothing reaches a browser. The environment and the recorder
 * are shared by the tests, and cleanup puts both back after each test function and each data row.
 */
#include "platform.h"

#include <QDesktopServices>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <cerrno>
#include <unistd.h>
#endif

// Records every address the desktop services would have opened.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // The desktop services call this slot by the name passed to setUrlHandler, so it has to stay a
    // slot called "open" that takes one QUrl.
    void open(const QUrl &url) { opened.append(url); }
};

class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void userProfileDir_data();
    void userProfileDir();
    void openUrlRefusesOtherSchemes_data();
    void openUrlRefusesOtherSchemes();
    void openUrlOpensWebAddresses();
    void hideFolderKeepsFolder();
    void sigPipeIgnored();

private:
    QTemporaryDir m_home;
    QByteArray m_oldHome;
    UrlRecorder m_recorder;
};

// Holds the refused schemes as well as the web ones, so an address let through by mistake is
// recorded here and not handed to the system.
static const char *const OpenSchemes[] = {"http", "https", "file", "ftp", "mailto", "javascript", "data", "smb"};

void TestPlatform::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_oldHome = qgetenv("HOME");
    for (const char *scheme : OpenSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_recorder, "open");
}

void TestPlatform::cleanup()
{
    // These three are the variables that the userProfileDir rows set. A row with a new name needs
    // its own line here, or its value leaks into later tests.
    qunsetenv("USERPROFILE");
    qunsetenv("XUSERPROFILE");
    qunsetenv("USERPROFILE_OLD");
    qputenv("HOME", m_oldHome);
    m_recorder.opened.clear();
}

void TestPlatform::userProfileDir_data()
{
    QTest::addColumn<QStringList>("environment"); // NAME=value; a bare NAME is set empty
    QTest::addColumn<bool>("expectHome");
    QTest::addColumn<QString>("expected");

    QTest::newRow("unset") << QStringList() << true << QString();
    QTest::newRow("set") << QStringList{"USERPROFILE=/srv/perfiles/ana"} << false << "/srv/perfiles/ana";
    QTest::newRow("trailing separator") << QStringList{"USERPROFILE=/srv/perfiles/ana/"} << false << "/srv/perfiles/ana";
    QTest::newRow("set empty") << QStringList{"USERPROFILE"} << true << QString();
    // Neither name is USERPROFILE itself, so a search for that text within the environment would
    // pick up a wrong folder.
    QTest::newRow("names that merely contain it")
        << QStringList{"XUSERPROFILE=/srv/x", "USERPROFILE_OLD=/srv/old"} << true << QString();
}

void TestPlatform::userProfileDir()
{
    QFETCH(QStringList, environment);
    QFETCH(bool, expectHome);
    QFETCH(QString, expected);

    // A home of our own, so that "the home folder" cannot coincide with a profile by chance.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qunsetenv("USERPROFILE");
    for (const QString &entry : environment) {
        // Splits at the first "=": in "USERPROFILE=/srv/perfiles/ana" it is at index 11, so the
        // name is the first 11 characters and the value starts at 12.
        const int eq = entry.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? entry : entry.left(eq);
        const QString value = eq < 0 ? QString() : entry.mid(eq + 1);
        qputenv(name.toLatin1().constData(), value.toUtf8());
    }
    // Filled in here and not in the data row, because the data function runs before HOME is
    // changed.
    if (expectHome)
        expected = QDir::homePath();
    QCOMPARE(Platform::userProfileDir(), expected);
    if (expectHome)
        QCOMPARE(Platform::userProfileDir(), QDir::cleanPath(m_home.path()));
}

void TestPlatform::openUrlRefusesOtherSchemes_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::newRow("file") << QUrl("file:///etc/passwd");
    QTest::newRow("local path") << QUrl::fromLocalFile("/tmp/album.pdf");
    QTest::newRow("ftp") << QUrl("ftp://print.example.invalid/");
    QTest::newRow("mailto") << QUrl("mailto:ana@example.invalid");
    QTest::newRow("javascript") << QUrl("javascript:alert(1)");
    QTest::newRow("data") << QUrl("data:text/html,<b>x</b>");
    QTest::newRow("smb") << QUrl("smb://server/share");
    // The scheme is right but there is no host, so checking the scheme alone is not enough.
    QTest::newRow("http without host") << QUrl("http:relative/path");
    QTest::newRow("empty") << QUrl();
    QTest::newRow("no scheme") << QUrl("print.example.invalid/descargar");
}

void TestPlatform::openUrlRefusesOtherSchemes()
{
    QFETCH(QUrl, url);
    QVERIFY(!Platform::openUrl(url));
    // Catches a function that opens the address and still returns false.
    QVERIFY(m_recorder.opened.isEmpty());
}

void TestPlatform::openUrlOpensWebAddresses()
{
    const QUrl plain("http://print.example.invalid/descargar/gratis-estilo-pelmora-windows-boda clasica");
    // QUrl turns the scheme into lower case when parsing, so this address reaches the "https"
    // handler.
    const QUrl secure("HTTPS://print.example.invalid/");
    QVERIFY(Platform::openUrl(plain));
    QVERIFY(Platform::openUrl(secure));
    // The parentheses keep the macro from splitting the list at its comma.
    QCOMPARE(m_recorder.opened, (QList<QUrl>{plain, secure}));
}

void TestPlatform::hideFolderKeepsFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath("galleries");
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(Platform::hideFolder(folder));
    QVERIFY(QFileInfo(folder).isDir());
#ifdef Q_OS_WIN
    QVERIFY(QFileInfo(folder).isHidden());
    QVERIFY(!Platform::hideFolder(dir.filePath("missing")));
#endif
}

void TestPlatform::sigPipeIgnored()
{
#ifdef Q_OS_WIN
    QSKIP("no SIGPIPE on Windows");
#else
    Platform::ignoreSigPipe();
    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    ::close(fds[0]);
    // Without the call the process would die here instead of getting EPIPE back.
    const ssize_t written = ::write(fds[1], "x", 1);
    // Saved at once because close may overwrite errno. The comparisons wait until both ends are
    // closed, since a failing one returns from the function.
    const int error = errno;
    ::close(fds[1]);
    QCOMPARE(written, ssize_t(-1));
    QCOMPARE(error, EPIPE);
#endif
}

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
