/*
 * Checks how deployment settings are looked up by group and key, from an ini file and from
 * environment variables that override it. One shared fixture file is written before the first
 * test, and the tests load it, or a file of their own, and ask for values. Because the environment
 * is shared by the whole process, matching variables are removed at the start and those set by a
 * test are removed after it. Further tests cover a missing file, the contents of warnings, and the
 * sample file in the source tree.
 */
#include "deploymentsettings.h"
#include "programfiles.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include "filebytes.h"

namespace {

// Global because a Qt message handler is a plain function and cannot carry an object to store
// into.
QStringList g_messages;

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages.append(message);
}

} // namespace

class TestDeploymentSettings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, and cleanup after every test function and
    // every data row.
    void initTestCase();
    void cleanup();
    void readsFile_data();
    void readsFile();
    void environmentName();
    void environmentWins();
    void missingFile();
    void folderInPlaceOfFile();
    void fromProgramsDir();
    void secretsStayOutOfMessages();
    void sampleFile();

private:
    // Lives as long as the test object, so the fixture stays available to all tests and is deleted
    // with its folder at the end.
    QTemporaryDir m_dir;
    QString m_file;
};

// The escapes are for C++ first: the file really contains "p,a;s\"s w\\rd" in quotes, and reading
// that gives p,a;s"s w\rd. The mixed-case key, the upper-case group and the unquoted commas each
// serve a row of readsFile_data.
static const char SettingsText[] =
    "; a comment\n"
    "[web]\n"
    "host=print.example.invalid\n"
    "Test_Host=test.print.example.invalid\n"
    "[SMTP]\n"
    "user=mailer\n"
    "password=\"p,a;s\\\"s w\\\\rd\"\n"
    "sender=albums@print.example.invalid\n"
    "[orderftp]\n"
    "password=split,by, commas\n"
    "[package]\n"
    "signing_text=\"0123456789abcdefghijABCDEFGHIJ!#$%&()*+-./<=>?@[]\"\n";

void TestDeploymentSettings::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_file = m_dir.filePath("deployment.ini");
    QVERIFY(writeBytes(m_file, SettingsText));
    // Whatever the machine has set must not leak into the cases below.
    const QStringList names = QProcessEnvironment::systemEnvironment().keys();
    // The names are a copy taken beforehand, so removing variables inside the loop does not
    // disturb it.
    for (const QString &name : names) {
        if (name.startsWith(QLatin1String("PELMORA_")))
            qunsetenv(name.toLocal8Bit().constData());
    }
}

// A failed check returns from the test at once, so removal at the end of the test itself could be
// skipped. Here it happens either way, and removing a variable that is not set does no harm.
void TestDeploymentSettings::cleanup()
{
    qunsetenv("PELMORA_WEB_HOST");
    qunsetenv("PELMORA_SMTP_PASSWORD");
    qunsetenv("PELMORA_CONTENT_HOST");
}

void TestDeploymentSettings::readsFile_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("plain") << "web" << "host" << "print.example.invalid";
    // The file spells the key Test_Host, and the lower-case request must still find it.
    QTest::newRow("key written in mixed case") << "web" << "test_host" << "test.print.example.invalid";
    QTest::newRow("group written in upper case") << "smtp" << "user" << "mailer";
    // Case is ignored on the asking side too, not only in the file.
    QTest::newRow("asked in upper case") << "WEB" << "HOST" << "print.example.invalid";
    QTest::newRow("quoted with , ; quote and backslash") << "smtp" << "password" << "p,a;s\"s w\\rd";
    // An unquoted value with commas gives an empty result, not its first part or a joined guess.
    QTest::newRow("unquoted comma is not trusted") << "orderftp" << "password" << "";
    // A group absent from the file looks the same to the caller as an empty value.
    QTest::newRow("missing key") << "updateftp" << "host" << "";
    QTest::newRow("signing text") << "package" << "signing_text"
                                  << "0123456789abcdefghijABCDEFGHIJ!#$%&()*+-./<=>?@[]";
}

void TestDeploymentSettings::readsFile()
{
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QString, value);
    // Qt Test fails if an announced message does not arrive. Rows that ask only for web/host
    // expect it too, so the warning has to come from loading the file, not from looking up that
    // key.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("orderftp/password must be written in double quotes"));
    const DeploymentSettings settings = DeploymentSettings::fromFile(m_file);
    QVERIFY(settings.fileLoaded());
    QCOMPARE(settings.value(group, key), value);
}

// The name is a fixed prefix, the group and the key in upper case, joined by underscores. An
// underscore inside the key is kept, so web and test_host end in WEB_TEST_HOST.
void TestDeploymentSettings::environmentName()
{
    QCOMPARE(DeploymentSettings::environmentName("web", "test_host"), QStringLiteral("PELMORA_WEB_TEST_HOST"));
    QCOMPARE(DeploymentSettings::environmentName("smtp", "password"), QStringLiteral("PELMORA_SMTP_PASSWORD"));
}

void TestDeploymentSettings::environmentWins()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("must be written in double quotes"));
    // Loaded before the variables are set, so the values below can only come from a lookup made at
    // the time of asking.
    const DeploymentSettings settings = DeploymentSettings::fromFile(m_file);
    qputenv("PELMORA_WEB_HOST", "127.0.0.1:8123");
    qputenv("PELMORA_SMTP_PASSWORD", "");          // set empty: still wins
    qputenv("PELMORA_CONTENT_HOST", "127.0.0.1"); // not in the file at all
    QCOMPARE(settings.value("web", "host"), QStringLiteral("127.0.0.1:8123"));
    // A variable that is set but empty hides the file's password. Treating empty as unset would
    // bring the file value back.
    QCOMPARE(settings.value("smtp", "password"), QString());
    QCOMPARE(settings.value("content", "host"), QStringLiteral("127.0.0.1"));
    // Looked up when asked, so a later change is seen.
    qunsetenv("PELMORA_WEB_HOST");
    // With the variable gone, the same object falls back to the value it read from the file.
    QCOMPARE(settings.value("web", "host"), QStringLiteral("print.example.invalid"));
}

// A missing file is a warning and not a failure: values are empty, and the environment can still
// supply them.
void TestDeploymentSettings::missingFile()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no file"));
    const DeploymentSettings settings = DeploymentSettings::fromFile(m_dir.filePath("none.ini"));
    QVERIFY(!settings.fileLoaded());
    QCOMPARE(settings.value("web", "host"), QString());
    qputenv("PELMORA_WEB_HOST", "127.0.0.1");
    QCOMPARE(settings.value("web", "host"), QStringLiteral("127.0.0.1"));
}

void TestDeploymentSettings::folderInPlaceOfFile()
{
    QTemporaryDir programs;
    QVERIFY(programs.isValid());
    // The path exists but is a folder, and this must be reported just like a missing file.
    QVERIFY(QDir().mkdir(programs.filePath("deployment.ini")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no file"));
    const DeploymentSettings settings = DeploymentSettings::fromFile(programs.filePath("deployment.ini"));
    QVERIFY(!settings.fileLoaded());
    QCOMPARE(settings.value("web", "host"), QString());
}

void TestDeploymentSettings::fromProgramsDir()
{
    QTemporaryDir programs;
    QVERIFY(programs.isValid());
    QVERIFY(writeBytes(programs.filePath(DeploymentSettings::fileName()), "[web]\nhost=local.example.invalid\n"));
    // Must come before fromProgramsDir, which takes its folder from this setting.
    Platform::setProgramsDir(programs.path());
    const DeploymentSettings settings = DeploymentSettings::fromProgramsDir();
    QVERIFY(settings.fileLoaded());
    QCOMPARE(settings.value("web", "host"), QStringLiteral("local.example.invalid"));
}

void TestDeploymentSettings::secretsStayOutOfMessages()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("deployment.ini");
    // The smtp value has an unquoted comma and triggers the warning. The orderftp value has none
    // and is accepted without quotes.
    QVERIFY(writeBytes(path, "[smtp]\npassword=TopSecret1,TopSecret2\n[orderftp]\npassword=TopSecret3\n"));
    g_messages.clear();
    // Covers both loading and lookup. No check stands between here and the restoring call, because
    // a failing one would return early and leave this handler installed.
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    const DeploymentSettings settings = DeploymentSettings::fromFile(path);
    const QString password = settings.value("orderftp", "password");
    qInstallMessageHandler(previous);
    QCOMPARE(password, QStringLiteral("TopSecret3"));
    // Exactly one message also shows that the recorder was active; with an empty list the loop
    // below would pass without testing anything.
    QCOMPARE(g_messages.size(), 1); // the unquoted list, named by its key
    QVERIFY(g_messages.first().contains("smtp/password"));
    for (const QString &message : std::as_const(g_messages))
        QVERIFY2(!message.contains("TopSecret"), qPrintable(message));
}

void TestDeploymentSettings::sampleFile()
{
    // The root macro is a string literal that the compiler joins with the path. These lookups also
    // consult the environment first, so they rely on the clearing done in initTestCase.
    const DeploymentSettings settings = DeploymentSettings::fromFile(PELMORA_SOURCE_ROOT "/data/deployment.ini");
    QVERIFY(settings.fileLoaded());
    const QString signing = settings.packageSigningText();
    QCOMPARE(signing.size(), 50);
    // Accepts printable ASCII only, from the blank at 0x20 up to 0x7e.
    for (const QChar c : signing)
        QVERIFY(c.unicode() >= 0x20 && c.unicode() < 0x7f);
    // The sample may name only hosts under .invalid, a reserved ending that does not resolve, so
    // an unedited copy reaches no real server.
    for (const char *group : {"web", "content", "software", "updateftp", "smtp"}) {
        const QString host = settings.value(group, "host");
        QVERIFY2(host.endsWith(".example.invalid"), group);
    }
    QVERIFY(settings.value("web", "test_host").endsWith(".example.invalid"));
    // The sample has to ship with its passwords blank.
    for (const char *group : {"orderftp", "updateftp", "smtp"})
        QVERIFY2(settings.value(group, "password").isEmpty(), group);
}

QTEST_MAIN(TestDeploymentSettings)
#include "tst_deploymentsettings.moc"
