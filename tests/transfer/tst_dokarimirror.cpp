/*
 * Checks the options -c, -b, -d and -p of parseArguments() against an HTTP peer that serves a
 * temporary folder as "/update/". A test puts files into the served folder, the programs' folder
 * or both, starts one option through run(), and compares the requested paths and mostly also the
 * files that result. The peer has to be listening before its address goes into
 * PELMORA_CONTENT_HOST, and that variable has to be set before the arguments are parsed; run()
 * keeps this order. init() builds a new session, served folder and peer for each test, so that no
 * test sees files of another.
 */
#include <QDir>

#include "commandline.h"
#include "transfertestsupport.h"

using namespace TransferTestSupport;

namespace {

// Packed into the .rcc files by buildPackage(). The four elements that end in "aderess" name the
// files that -d requests, in the order they have here: filelist.xml, ver.xml, api.xml, drs.xml.
// dataFilesInOrder() expects just this order, so the two change together.
const QByteArray DataPackage = "<?xml version=\"1.0\"?><data><pelmora>1.0</pelmora><dokari>1.0</dokari>"
                               "<filelistaderess>filelist.xml</filelistaderess><veraderess>ver.xml</veraderess>"
                               "<apiaderess>api.xml</apiaderess><drsaderess>drs.xml</drsaderess></data>";

// Makes the parent folders first, because QFile::open() does not create them. A failed open and a
// short write both give false. The file closes when the function returns, so the data are on disk
// before the peer or the option reads them.
bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A missing file and an empty one both give an empty array, so a test that compares with non-empty
// bytes also proves that the file exists.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The content server's "/update/" is a folder of the test's, served by the HTTP peer.
class TestDokariMirror : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sizeRuleNestedAndEmptyFolders();
    void namesThatLeaveTheFolderArePassedOver_data();
    void namesThatLeaveTheFolderArePassedOver();
    void errorPagesAreNotStored();
    void dataFilesInOrder();
    void dataFilesWithoutALocalPackage();
    void productFilesGoToTheirProductFolders();

private:
    QString server(const QString &path) const { return m_served->filePath(path); }
    QString local(const QString &path) const { return m_session->programsDir() + QLatin1Char('/') + path; }
    // Runs the option until the peer has had `requests` requests and a moment more.
    QStringList run(const QString &option, int requests);

    // Created in init() and deleted in cleanup(), so they are valid only while a test runs.
    Session *m_session = nullptr;
    QTemporaryDir *m_served = nullptr;
    HttpPeer *m_http = nullptr;
    QString m_workingFolder;
};

void TestDokariMirror::init()
{
    // Taken before anything of the test is created, so cleanup() compares with the state from
    // before the run.
    m_workingFolder = QDir::currentPath();
    m_session = new Session;
    m_served = new QTemporaryDir;
    m_http = new HttpPeer;
    m_http->serveFolder(QStringLiteral("/update/"), m_served->path());
    // Each test starts with this package in the programs' folder. A test that needs pelmora.rcc as
    // well builds it itself, and dataFilesWithoutALocalPackage() relies on its absence.
    QVERIFY(buildPackage(local(QStringLiteral("pelmoraserv.rcc")), DataPackage));
}

void TestDokariMirror::cleanup()
{
    // The mirroring never changes the process's current folder.
    QCOMPARE(QDir::currentPath(), m_workingFolder);
    // The peer goes before the folder it serves.
    delete m_http;
    delete m_served;
    delete m_session;
    // Without this the address of a deleted peer would still be set when the next test begins.
    qunsetenv("PELMORA_CONTENT_HOST");
}

// Gives the request paths in the order the peer lists them. If the peer does not start, the list
// is empty; the callers expect at least one request, so their comparison fails then.
QStringList TestDokariMirror::run(const QString &option, int requests)
{
    if (!m_http->start()) {
        qWarning("%s", qPrintable(m_http->errorText()));
        return {};
    }
    // The port is part of the value, so this has to follow start().
    qputenv("PELMORA_CONTENT_HOST", m_http->hostAndPort().toUtf8());
    parseArguments({QStringLiteral("Dokari"), option});
    m_http->waitForRequests(requests, Wait);
    // The option has no end to wait for. The extra time lets a request too many arrive, which the
    // exact comparison of the paths then catches, and lets the last answer be written before the
    // files are read.
    QTest::qWait(300);
    QStringList paths;
    for (const HttpPeer::Request &request : m_http->requests())
        paths.append(request.path);
    return paths;
}

void TestDokariMirror::sizeRuleNestedAndEmptyFolders()
{
    // The names of the nested folders make up both the URL and the local path: animales, gatos and
    // gato.png become "cliparts/animales/gatos/gato.png". The layouts part is there to show that
    // -c leaves it alone.
    QVERIFY(writeFile(server(QStringLiteral("filelist.xml")),
                      "<list><cliparts name=\"cliparts\">"
                      "<file name=\"same.png\" weight=\"4\"/>"
                      "<file name=\"longer.png\" weight=\"5\"/>"
                      "<file name=\"noweight.png\"/>"
                      "<folder name=\"animales\"><folder name=\"gatos\"><file name=\"gato.png\" weight=\"3\"/></folder>"
                      "<folder name=\"vacia\"/></folder>"
                      "</cliparts><layouts name=\"layouts\"><file name=\"other.pmp\" weight=\"1\"/></layouts></list>"));
    // All four served files hold 4 bytes, although longer.png is listed with 5 and gato.png with
    // 3. So the weight is compared with the local file, and an answer of another length is stored
    // all the same.
    for (const char *name : {"same.png", "longer.png", "noweight.png", "animales/gatos/gato.png"})
        QVERIFY(writeFile(server(QStringLiteral("cliparts/") + QLatin1String(name)), "new!"));
    // Same size, other contents: kept. One byte less: fetched. No weight and not empty: fetched.
    QVERIFY(writeFile(local(QStringLiteral("cliparts/same.png")), "old!"));
    // 4 bytes here against a listed weight of 5, so the file is fetched again.
    QVERIFY(writeFile(local(QStringLiteral("cliparts/longer.png")), "old!"));
    QVERIFY(writeFile(local(QStringLiteral("cliparts/noweight.png")), "x"));

    // Four requests: the list, longer.png, noweight.png and gato.png. The last has no local file
    // at all. A request for same.png would be a fifth and would show up in the comparison.
    const QStringList paths = run(QStringLiteral("-c"), 4);
    QCOMPARE(paths, (QStringList{"/update/filelist.xml", "/update/cliparts/longer.png",
                                 "/update/cliparts/noweight.png", "/update/cliparts/animales/gatos/gato.png"}));
    QCOMPARE(contents(local(QStringLiteral("cliparts/same.png"))), QByteArray("old!"));
    QCOMPARE(contents(local(QStringLiteral("cliparts/longer.png"))), QByteArray("new!"));
    QCOMPARE(contents(local(QStringLiteral("cliparts/noweight.png"))), QByteArray("new!"));
    QCOMPARE(contents(local(QStringLiteral("cliparts/animales/gatos/gato.png"))), QByteArray("new!"));
    // No request belongs to this folder, so it has to be made from the list alone.
    QVERIFY(QFileInfo(local(QStringLiteral("cliparts/animales/vacia"))).isDir());
    QVERIFY(!QFileInfo::exists(local(QStringLiteral("layouts"))));
    QVERIFY(QFile::exists(local(QStringLiteral("filelist.xml"))));
    QVERIFY(m_session->ends.isEmpty()); // a mirroring run does not end by itself
}

// The first four rows put a bad name before a good one, so they also show that the queue goes on
// after a name is passed over. In the last two the first level itself is wrong, and then even
// ok.png below it is not requested.
void TestDokariMirror::namesThatLeaveTheFolderArePassedOver_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QStringList>("requests");
    // The file has no local copy in these rows, so it is fetched whatever its weight; the 4 bytes
    // served do not match the 9.
    const QByteArray good = "<file name=\"ok.png\" weight=\"9\"/>";
    QTest::newRow("parent level") << QByteArray("<list><cliparts name=\"cliparts\"><folder name=\"..\">"
                                               "<file name=\"evil.png\" weight=\"9\"/></folder>" + good
                                               + "</cliparts></list>")
                                  << QStringList{"/update/filelist.xml", "/update/cliparts/ok.png"};
    QTest::newRow("file name with a slash") << QByteArray("<list><cliparts name=\"cliparts\"><file name=\"../../evil.png\" "
                                                         "weight=\"9\"/>" + good + "</cliparts></list>")
                                            << QStringList{"/update/filelist.xml", "/update/cliparts/ok.png"};
    QTest::newRow("absolute level") << QByteArray("<list><cliparts name=\"cliparts\"><folder name=\"/tmp\"><file "
                                                 "name=\"evil.png\" weight=\"9\"/></folder>" + good
                                                 + "</cliparts></list>")
                                    << QStringList{"/update/filelist.xml", "/update/cliparts/ok.png"};
    // The XML holds C:\x once the C++ escape is resolved. Such a name is passed over on systems
    // without drive letters too.
    QTest::newRow("drive and backslash") << QByteArray("<list><cliparts name=\"cliparts\"><folder name=\"C:\\x\"><file "
                                                      "name=\"evil.png\" weight=\"9\"/></folder>" + good
                                                      + "</cliparts></list>")
                                         << QStringList{"/update/filelist.xml", "/update/cliparts/ok.png"};
    // The element is cliparts but its name attribute is another folder. The attribute has to match
    // the folder that -c mirrors, or the whole part is left out.
    QTest::newRow("first level is another folder")
        << QByteArray("<list><cliparts name=\"templates\">" + good + "</cliparts></list>")
        << QStringList{"/update/filelist.xml"};
    QTest::newRow("first level climbs out")
        << QByteArray("<list><cliparts name=\"..\">" + good + "</cliparts></list>") << QStringList{"/update/filelist.xml"};
}

void TestDokariMirror::namesThatLeaveTheFolderArePassedOver()
{
    QFETCH(QByteArray, list);
    QFETCH(QStringList, requests);
    QVERIFY(writeFile(server(QStringLiteral("filelist.xml")), list));
    QVERIFY(writeFile(server(QStringLiteral("cliparts/ok.png")), "fine"));
    // The row's own list gives the number to wait for: 2 where ok.png is fetched, 1 where the list
    // is the only request.
    const QStringList paths = run(QStringLiteral("-c"), requests.size());
    QCOMPARE(paths, requests);
    // Nothing beside the programs' folder, nothing in it but the list and the mirrored folder.
    QVERIFY(!QFile::exists(local(QStringLiteral("../evil.png"))));
    // The place the "absolute level" row would write to if its folder name were used as a path.
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/evil.png")));
    // Takes the expected names out and demands that nothing is left. removeAll() does nothing for
    // a name that is absent, so the rows that mirror no file pass here too.
    QStringList made = QDir(m_session->programsDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    made.removeAll(QStringLiteral("tmp"));
    made.removeAll(QStringLiteral("pelmoraserv.rcc"));
    made.removeAll(QStringLiteral("filelist.xml"));
    made.removeAll(QStringLiteral("cliparts"));
    QCOMPARE(made, QStringList{});
    // entryList() of a missing folder is empty, so the rows without ok.png pass whether or not
    // cliparts was made.
    const QStringList inside = QDir(local(QStringLiteral("cliparts"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QCOMPARE(inside, requests.size() > 1 ? QStringList{QStringLiteral("ok.png")} : QStringList{});
}

void TestDokariMirror::errorPagesAreNotStored()
{
    // missing.png is listed with weight 3 and the local one has 9 bytes, so it is requested, but
    // the served folder has no such file. It stands before there.png so that the error comes while
    // the queue still has work.
    QVERIFY(writeFile(server(QStringLiteral("filelist.xml")),
                      "<list><borders name=\"borders\"><file name=\"missing.png\" weight=\"3\"/>"
                      "<file name=\"there.png\" weight=\"3\"/></borders></list>"));
    QVERIFY(writeFile(server(QStringLiteral("borders/there.png")), "png"));
    QVERIFY(writeFile(local(QStringLiteral("borders/missing.png")), "older one"));
    // The list, the missing file and the one after it.
    const QStringList paths = run(QStringLiteral("-b"), 3);
    QCOMPARE(paths.size(), 3);
    // The 404 page is not stored over the old file, and the queue goes on.
    QCOMPARE(contents(local(QStringLiteral("borders/missing.png"))), QByteArray("older one"));
    QCOMPARE(contents(local(QStringLiteral("borders/there.png"))), QByteArray("png"));
}

void TestDokariMirror::dataFilesInOrder()
{
    QVERIFY(buildPackage(local(QStringLiteral("pelmora.rcc")), DataPackage));
    // Each file holds its own name, so a file stored under a wrong name would be noticed.
    for (const char *name : {"filelist.xml", "ver.xml", "api.xml", "drs.xml"})
        QVERIFY(writeFile(server(QLatin1String(name)), QByteArray("new ") + name));
    // QFile::copy() fails if the target exists; the served folder is new for each test, so it does
    // not.
    QVERIFY(QFile::copy(local(QStringLiteral("pelmoraserv.rcc")), server(QStringLiteral("pelmoraserv.rcc"))));
    // The four files named in the package, then pelmoraserv.rcc as the last.
    const QStringList paths = run(QStringLiteral("-d"), 5);
    QCOMPARE(paths, (QStringList{"/update/filelist.xml", "/update/ver.xml", "/update/api.xml", "/update/drs.xml",
                                 "/update/pelmoraserv.rcc"}));
    QCOMPARE(contents(local(QStringLiteral("api.xml"))), QByteArray("new api.xml"));
}

void TestDokariMirror::dataFilesWithoutALocalPackage()
{
    // Without pelmora.rcc none of the four data files is asked for. The served folder is empty
    // here, so the request is what counts, not its answer.
    const QStringList paths = run(QStringLiteral("-d"), 1);
    QCOMPARE(paths, QStringList{QStringLiteral("/update/pelmoraserv.rcc")});
}

void TestDokariMirror::productFilesGoToTheirProductFolders()
{
    QVERIFY(buildPackage(local(QStringLiteral("pelmora.rcc")), DataPackage));
    // -p reads the list that is already in the programs' folder and does not request it. A path is
    // put together from products, the element albumes, the text of nombre and the name of each f.
    // The second product would give "products/albumes/../evil", which is "products/evil", so it
    // has to be passed over.
    QVERIFY(writeFile(local(QStringLiteral("filelist.xml")),
                      "<list><products><albumes>"
                      "<product idProducto=\"3\"><nombre>Clasico</nombre><descripcion>x</descripcion>"
                      "<files><f name=\"info.product\"/><f name=\"preview.jpg\"/></files></product>"
                      "<product><nombre>..</nombre><files><f name=\"evil\"/></files></product>"
                      "</albumes></products></list>"));
    QVERIFY(writeFile(server(QStringLiteral("products/albumes/Clasico/info.product")), "info"));
    QVERIFY(writeFile(server(QStringLiteral("products/albumes/Clasico/preview.jpg")), "jpg"));
    const QStringList paths = run(QStringLiteral("-p"), 2);
    QCOMPARE(paths, (QStringList{"/update/products/albumes/Clasico/info.product",
                                 "/update/products/albumes/Clasico/preview.jpg"}));
    QCOMPARE(contents(local(QStringLiteral("products/albumes/Clasico/info.product"))), QByteArray("info"));
    QVERIFY(!QFile::exists(local(QStringLiteral("products/evil"))));
}

// The class has Q_OBJECT and is declared in a .cpp, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestDokariMirror)
#include "tst_dokarimirror.moc"
