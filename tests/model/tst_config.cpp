/*
 * Checks reading and writing of a shared XML settings file: a provider number, a test-mode marker,
 * and removal of one exact element. Table rows supply file contents, makeFile puts them in a
 * temporary folder, and each test then calls Config on that path and inspects both the answer and
 * the bytes left on disk. The writer is judged through the reader, so both have to agree on which
 * testMode element counts. For the failing-disk case the program is started a second time with a
 * special argument, and main then does one write instead of running the tests.
 */
#include "config.h"
#include "testmodemarker.h"

#include <QDomDocument>
#include <QtTest>

#include "filebytes.h"
#include "filesizelimit.h"

namespace {

// Marks a row whose file must not exist. It is compared by content, so no row can use this text as
// real file content.
const char missingFile[] = "<no file>";

// Returns the path in either case, so a test can pass it straight to Config without knowing
// whether the row wanted a file.
QString makeFile(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.filePath(QStringLiteral("config.cfg"));
    if (content == missingFile)
        return path;
    // QVERIFY returns without a value and so cannot be used in a function returning QString.
    // Aborting here keeps a failed fixture from looking like a Config failure.
    if (!writeBytes(path, content))
        qFatal("cannot write the fixture");
    return path;
}

// A settings file as the three programs share it, with the marker in the middle.
QByteArray realisticConfig(const char *mode)
{
    // Carries things a careless rewrite could lose: a non-ASCII comment, an escaped ampersand, a
    // second attribute beside mode, and element text. Indentation is two blanks, which lets the
    // write test see that the output was laid out anew with one.
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<config>\n"
                      "  <!-- catálogo -->\n"
                      "  <providers provider=\"7\" name=\"Foto &amp; Co\"/>\n"
                      "  <testMode mode=\"") + mode + QByteArray("\" since=\"2011\"/>\n"
                      "  <options autoCheck4updates=\"1\" sendFeedback=\"0\"/>\n"
                      "  <modal>tip1</modal>\n"
                      "  <product idProducto=\"3\" basePrice=\"12.5\" pagePrice=\"0.75\"/>\n"
                      "</config>\n");
}

// A settings file with many catalogue entries, about entries * 90 bytes.
QByteArray largeConfig(int entries)
{
    // The marker starts as production, so a write that turns test mode on has something to change,
    // and a surviving old file still reads as off.
    QByteArray doc("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n <testMode mode=\"18008\"/>\n");
    for (int i = 0; i < entries; ++i)
        doc += " <product idProducto=\"" + QByteArray::number(i) + "\" basePrice=\"12.5\" pagePrice=\"0.75\" name=\"Álbum\"/>\n";
    return doc + "</config>\n";
}

// Child mode of this executable: turns test mode on in the file under a file-size limit set by
// the parent, and exits 0 when the write reported failure.
constexpr char limitedWriteArgument[] = "--limited-write";

} // namespace

// Qt Test runs the private slots in the order they are declared here, and Q_OBJECT needs the
// generated moc file included at the end.
class TstConfig : public QObject
{
    Q_OBJECT

private slots:
    // A slot ending in _data fills the table for the slot of the same name without that ending.
    // Rename both together, or QFETCH finds no columns.
    void readProviderId_data();
    void readProviderId();
    void readTestMode_data();
    void readTestMode();
    void writeTestModeKeepsEverythingElse_data();
    void writeTestModeKeepsEverythingElse();
    void writeTestModeRefusals_data();
    void writeTestModeRefusals();
    void interruptedWriteKeepsOldFile_data();
    void interruptedWriteKeepsOldFile();
    void strikeElement_data();
    void strikeElement();
};

// Zero stands for every case without a usable number: bad digits, no element, broken XML, or no
// file at all.
void TstConfig::readProviderId_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("expected");

    QTest::newRow("seven") << QByteArray("<c><providers provider=\"7\"/></c>") << 7;
    QTest::newRow("not a number") << QByteArray("<c><providers provider=\"abc\"/></c>") << 0;
    // Empty and absent attributes are skipped and nesting does not matter, so the search goes on
    // to 12 and stops before 13.
    QTest::newRow("empty, missing, then twelve")
        << QByteArray("<c><providers provider=\"\"/><providers/><x><providers provider=\"12\"/></x>"
                      "<providers provider=\"13\"/></c>") << 12;
    // The search ends at "x1" because it is not empty. It converts to 0, and the valid 12 after it
    // is not tried.
    QTest::newRow("first non-empty decides even when not a number")
        << QByteArray("<c><providers provider=\"x1\"/><providers provider=\"12\"/></c>") << 0;
    // Reading stops at the first usable value, so the mismatched tag that follows is not reached.
    // The next row has the same error in front of the element and yields 0.
    QTest::newRow("found before a later syntax error") << QByteArray("<c><providers provider=\"7\"/><a></b>") << 7;
    QTest::newRow("syntax error before it") << QByteArray("<c><a></b><providers provider=\"7\"/></c>") << 0;
    QTest::newRow("names are case-sensitive") << QByteArray("<c><Providers provider=\"7\"/><providers Provider=\"8\"/></c>")
                                              << 0;
    QTest::newRow("no element") << QByteArray("<c/>") << 0;
    QTest::newRow("not XML") << QByteArray("provider=7") << 0;
    QTest::newRow("empty file") << QByteArray() << 0;
    QTest::newRow("missing file") << QByteArray(missingFile) << 0;
    QTest::newRow("in the realistic file") << realisticConfig("18008") << 7;
}

// QTEST compares the result with the named column of the current row. The folder is new for each
// row, so no file carries over.
void TstConfig::readProviderId()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QTEST(Config::readProviderId(makeFile(dir, content)), "expected");
}

// Only the exact test marker gives true. Production, unknown values and unreadable files all give
// false, so damage to the file cannot switch test mode on.
void TstConfig::readTestMode_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("expected");

    QTest::newRow("test marker") << QByteArray("<c><testMode mode=\"80081\"/></c>") << true;
    QTest::newRow("production marker") << QByteArray("<c><testMode mode=\"18008\"/></c>") << false;
    QTest::newRow("other value") << QByteArray("<c><testMode mode=\"1\"/></c>") << false;
    // The value is compared untrimmed: one leading blank is enough to make it a different value.
    QTest::newRow("marker with blanks") << QByteArray("<c><testMode mode=\" 80081\"/></c>") << false;
    // The element without mode and the one with an empty mode are passed over. The third decides,
    // and the production marker after it has no effect.
    QTest::newRow("first non-empty decides: test")
        << QByteArray("<c><testMode/><testMode mode=\"\"/><testMode mode=\"80081\"/><testMode mode=\"18008\"/></c>")
        << true;
    QTest::newRow("first non-empty decides: production")
        << QByteArray("<c><testMode mode=\"18008\"/><testMode mode=\"80081\"/></c>") << false;
    QTest::newRow("nested anywhere") << QByteArray("<c><a><b><testMode mode=\"80081\"/></b></a></c>") << true;
    QTest::newRow("case-sensitive name") << QByteArray("<c><testmode mode=\"80081\"/></c>") << false;
    QTest::newRow("after a syntax error") << QByteArray("<c><a></b><testMode mode=\"80081\"/></c>") << false;
    QTest::newRow("no element") << QByteArray("<c/>") << false;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("missing file") << QByteArray(missingFile) << false;
}

void TstConfig::readTestMode()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QTEST(Config::readTestMode(makeFile(dir, content)), "expected");
}

// The rows cover both directions, an unchanged value, and the choice of element when there are
// several.
void TstConfig::writeTestModeKeepsEverythingElse_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("on");
    // Counts testMode elements from zero in document order.
    QTest::addColumn<int>("changedIndex"); // which testMode element takes the marker

    QTest::newRow("production to test") << realisticConfig("18008") << true << 0;
    QTest::newRow("test to production") << realisticConfig("80081") << false << 0;
    // Writing the value already present must still return true, not be taken for a failure.
    QTest::newRow("same value again") << realisticConfig("80081") << true << 0;
    // The first element has an empty mode, which the reader skips, so the marker must go to index
    // 1. Written to index 0, it would leave the old production marker behind as a second,
    // contradicting one.
    QTest::newRow("the element the reader takes")
        << QByteArray("<c><testMode mode=\"\" a=\"1\"/><testMode mode=\"18008\"/></c>") << true << 1;
    // With no usable value in either element the first one is filled, and from then on it is also
    // the one the reader finds.
    QTest::newRow("no marker anywhere: the first")
        << QByteArray("<c><testMode/><testMode mode=\"\"/></c>") << true << 0;
}

// Makes the expected change on a parsed copy of the original and compares that copy with the
// parsed result, so any other difference in the document shows up.
void TstConfig::writeTestModeKeepsEverythingElse()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, on);
    QFETCH(int, changedIndex);
    QTemporaryDir dir;
    const QString path = makeFile(dir, content);

    QVERIFY(Config::writeTestMode(path, on));
    QCOMPARE(Config::readTestMode(path), on);

    // Apart from that one attribute the document is the same.
    QDomDocument before, after;
    QVERIFY(before.setContent(content));
    QVERIFY(after.setContent(readAll(path)));
    // The tests use the marker constants here, while the reader rows spell the values out;
    // together they tie the constants to the text in the file.
    const QString marker = on ? QString(TestModeMarker::Test) : QString(TestModeMarker::Production);
    QCOMPARE(after.elementsByTagName("testMode").item(changedIndex).toElement().attribute("mode"), marker);
    // QDom nodes are handles to shared data, so setting the attribute on this temporary element
    // changes the document in before.
    before.elementsByTagName("testMode").item(changedIndex).toElement().setAttribute("mode", marker);
    // Both sides are serialised with the same indent, which leaves the file's own line layout out
    // of the comparison. Layout is checked separately below.
    QCOMPARE(after.toString(1), before.toString(1));
    // The rows built from realisticConfig contain provider 7 and must still give it; the short
    // rows have no providers element and give 0.
    QCOMPARE(Config::readProviderId(path), content.contains("provider=\"7\"") ? 7 : 0);
    // No input row contains a line break followed by exactly one blank and a tag, so a match can
    // only come from the writer's output.
    QVERIFY(readAll(path).contains("\n <"));  // indented by one blank
    // Hidden entries are listed as well, so a temporary file left beside the settings would fail
    // the test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("config.cfg")});
}

// Each row is a file the writer must decline. None is repaired, completed or created.
void TstConfig::writeTestModeRefusals_data()
{
    QTest::addColumn<QByteArray>("content");

    // The testMode tag is never closed, so the document as a whole does not parse although the
    // marker itself is readable.
    QTest::newRow("not well-formed") << QByteArray("<config><testMode mode=\"18008\"></config>");
    QTest::newRow("not XML") << QByteArray("testMode=18008");
    QTest::newRow("empty file") << QByteArray();
    // A missing element is not added: the writer changes an existing marker or returns false.
    QTest::newRow("no testMode element")
        << QByteArray("<?xml version=\"1.0\"?>\n<config>\n    <providers provider=\"7\"/>\n</config>\n");
    QTest::newRow("case differs") << QByteArray("<config><TestMode mode=\"18008\"/></config>");
    // The reader stops at the undeclared prefix and would still say production.
    QTest::newRow("undeclared namespace prefix")
        << QByteArray("<config><x:a/><testMode mode=\"18008\"/></config>");
    QTest::newRow("missing file") << QByteArray(missingFile);
}

// A refusal has to leave the disk as it was, so the test compares raw bytes and not parsed
// content. For the missing-file row it checks that no file has appeared.
void TstConfig::writeTestModeRefusals()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = makeFile(dir, content);
    QVERIFY(!Config::writeTestMode(path, true));
    if (content == missingFile)
        QVERIFY(!QFileInfo::exists(path));
    else
        QCOMPARE(readAll(path), content);

    // A folder where the file should be.
    QTemporaryDir other;
    const QString folder = other.filePath(QStringLiteral("config.cfg"));
    // The folder takes the file's own name, so the path exists but cannot be replaced by a file.
    // It must still be a folder afterwards.
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(!Config::writeTestMode(folder, true));
    QVERIFY(QFileInfo(folder).isDir());
}

void TstConfig::interruptedWriteKeepsOldFile_data()
{
    // The limit is in bytes, the same unit as the size it is compared with in the test.
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("entries");
    // A write past the limit, and a small file held in the write buffer until the last flush.
    QTest::newRow("large file past the size limit") << 8192 << 1000;
    // Forty entries make roughly 3,000 bytes, which is over the limit of 1,024 but little enough
    // to wait in a buffer. The error then appears only when the buffer is written out, so a writer
    // that checks just its write calls would miss it.
    QTest::newRow("small file failing at the last flush") << 1024 << 40;
}

// A full disk must not leave the three programs' shared settings cut short.
void TstConfig::interruptedWriteKeepsOldFile()
{
    QFETCH(int, limit);
    QFETCH(int, entries);
    QTemporaryDir dir;
    const QByteArray before = largeConfig(entries);
    // If the file fitted under the limit, the child's write could succeed and the test would prove
    // nothing.
    QVERIFY(before.size() > limit);
    // Written by the parent, which has no limit, so the fixture itself can be larger than the
    // limit.
    const QString path = makeFile(dir, before);

    // The child's write must report its failure.
    QCOMPARE(runWithFileSizeLimit({QString::fromLatin1(limitedWriteArgument), path}, limit), 0);

    QCOMPARE(readAll(path), before);
    // The child tried to switch test mode on, so reading false here means none of its change got
    // through.
    QVERIFY(!Config::readTestMode(path));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("config.cfg")});

    // Without the limit the same write succeeds.
    QVERIFY(Config::writeTestMode(path, true));
    // Shows that the limit caused the failure, not the content or the path.
    QVERIFY(Config::readTestMode(path));
}

// The element is matched as bytes and not as XML, so the rows give the exact file content expected
// afterwards.
void TstConfig::strikeElement_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<bool>("struck");
    QTest::addColumn<QByteArray>("after");
    const QByteArray doc("<config>\n <mini>3</mini>\n <mini>1</mini>\n</config>\n");
    // Only the element's own bytes go. The line break and blank around it stay, which leaves a
    // line holding a single blank.
    QTest::newRow("first of two") << doc << QByteArray("<mini>3</mini>") << true
                                  << QByteArray("<config>\n \n <mini>1</mini>\n</config>\n");
    QTest::newRow("last before the root's end stays well-formed")
        << QByteArray("<config><mini>1</mini></config>") << QByteArray("<mini>1</mini>") << true
        << QByteArray("<config></config>");
    // The blanks inside the element make the bytes differ, so nothing is cut and the result is
    // false.
    QTest::newRow("another form is not touched") << QByteArray("<config><mini> 3 </mini></config>")
                                                 << QByteArray("<mini>3</mini>") << false
                                                 << QByteArray("<config><mini> 3 </mini></config>");
    QTest::newRow("absent") << doc << QByteArray("<mini>4</mini>") << false << doc;
}

// A shown tip is cut out as it stands; a file without that exact element is never rewritten.
void TstConfig::strikeElement()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, element);
    QFETCH(bool, struck);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = makeFile(dir, content);
    // Taken before the call because equal bytes alone would not reveal a rewrite with the same
    // content.
    const QDateTime before = QFileInfo(path).lastModified();
    QByteArray read;
    // strikeElement works with the bytes the caller has already read, so readBytes has to come
    // first.
    QVERIFY(Config::readBytes(path, &read));
    QCOMPARE(read, content);
    QCOMPARE(Config::strikeElement(path, read, element), struck);
    QCOMPARE(readAll(path), after);
    // A successful cut does rewrite the file, so its time may change and is compared only when
    // nothing was struck.
    if (!struck)
        QCOMPARE(QFileInfo(path).lastModified(), before);
    QByteArray none;
    QVERIFY(!Config::readBytes(dir.filePath(QStringLiteral("missing.cfg")), &none));
}

// Serves two roles. With the special argument and a path it makes one write and returns 1 if that
// succeeded, 0 if it failed; otherwise it runs the tests.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Has to be checked before qExec, which would reject the argument as an unknown option.
    if (argc == 3 && qstrcmp(argv[1], limitedWriteArgument) == 0)
        return Config::writeTestMode(QString::fromLocal8Bit(argv[2]), true) ? 1 : 0;
    TstConfig test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_config.moc"
