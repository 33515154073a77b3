/*
 * Checks the jobs that mirror server folders, data files and product files into the programs'
 * folder: what they ask for, in which order, and what they leave on disk. init() gives each test a
 * new programs' folder inside an outer one, two local packages and a running server. A test then
 * fills the server's tree, starts a job through mirrorServerFolder(), updateDataFiles() or
 * mirrorProductFiles(), waits until isDone() and compares the requested paths and the files. Two
 * tests also start the built program to see its output or its exit. cleanup() deletes the jobs
 * before the server and the folders, and checks that no package stayed registered.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QResource>
#include <QTemporaryDir>

#include <memory>

#include "commandline.h"
#include "dokaridir.h"
#include "dokaridown.h"
#include "mirrorfixture.h"
#include "transfertestsupport.h"

using namespace MirrorFixture;
using namespace TransferTestSupport;

namespace {

// A list whose "cliparts" element holds `inside`, with another folder's element beside it.
QByteArray clipartList(const QString &inside, const QString &rootName = QStringLiteral("cliparts"))
{
    // The two-argument arg() fills both places in one pass, so a "%1" inside the inserted text
    // would stay as it is. Only the name attribute follows rootName; the element is still called
    // "cliparts", which lets a test make the two disagree.
    return QStringLiteral("<?xml version=\"1.0\"?>\n<filelist><layouts name=\"layouts\"><file name=\"l.xml\" "
                          "weight=\"3\"/></layouts><cliparts name=\"%1\">%2</cliparts></filelist>\n")
        .arg(rootName, inside)
        .toUtf8();
}

// Every file and folder below `folder`, relative, sorted.
QStringList treeOf(const QString &folder)
{
    // A folder that does not exist gives an empty list, so "nothing was written" can be compared
    // with QStringList{}. Hidden entries are included to reveal forgotten temporary files. Linked
    // folders are listed but not entered.
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(folder).relativeFilePath(it.next()));
    // QDirIterator promises no order, and the callers compare whole lists.
    entries.sort();
    return entries;
}

// A small document, as the server's data files and products' files are.
QByteArray xmlFile(const char *name)
{
    // The name goes into the contents, so two files stored under each other's names would be
    // noticed: xmlFile("api.xml") gives <server name="api.xml"/>.
    return QByteArray("<server name=\"") + name + "\"/>\n";
}

// A maintenance page served with status 200: no XML document (its meta and br are not closed).
const QByteArray MaintenancePage = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>Volvemos "
                                   "pronto<br></body></html>\n";

bool noPackageLeftRegistered()
{
    // A package still registered would show in one of two places: as pelmora.xml at the resource
    // root, or as a root entry with "dokari-package" in its name. Both must be absent.
    return !QFile::exists(QStringLiteral(":/pelmora.xml")) && QDir(QStringLiteral(":/"))
                                                                    .entryList()
                                                                    .filter(QStringLiteral("dokari-package"))
                                                                    .isEmpty();
}

} // namespace

class TestDokariDir : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void onlyMissingFilesAndOtherSizesAreFetched();
    void nestedAndEmptyFoldersAreMade();
    void namesLeadingOutsideArePassedOver_data();
    void namesLeadingOutsideArePassedOver();
    void aLinkLeadingOutsideIsNotWrittenThrough_data();
    void aLinkLeadingOutsideIsNotWrittenThrough();
    void errorPagesAreNotStoredAndTheQueueGoesOn();
    void anErrorPageForTheListMirrorsNothing();
    void listWithoutTheFolderMirrorsNothing();
    void aMirroringRunEndsOnceItsLastFileIsIn();
    void dataFilesAreFetchedInOrder();
    void dataFilesWithAnUnreadableLocalPackage();
    void productFilesGoBelowProducts();
    void aReplyThatIsNotWhatWasAskedForReplacesNothing_data();
    void aReplyThatIsNotWhatWasAskedForReplacesNothing();

private:
    // Runs a folder mirroring to its end against the server's tree.
    void mirrorToTheEnd(const QString &folder);

    // These three are made anew in init() and released in cleanup(), so they hold something only
    // while a test runs.
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Server> m_server;
    std::unique_ptr<QTemporaryDir> m_outer;
    // Kept without a slash at the end; users add "/" themselves.
    QString m_programs;
    QString m_startFolder;
};

void TestDokariDir::init()
{
    // Noted before any job can run, so that cleanup() can tell whether one changed the process's
    // current folder.
    m_startFolder = QDir::currentPath();
    m_session = std::make_unique<Session>();
    // The programs' folder sits in a folder of its own, so anything written above it shows.
    m_outer = std::make_unique<QTemporaryDir>();
    m_programs = m_outer->filePath(QStringLiteral("programs"));
    // Creates "programs" and its "tmp" in one call.
    QVERIFY(QDir().mkpath(m_programs + QStringLiteral("/tmp")));
    // Comes after the Session is made, so that the folder set here is the one in force when the
    // jobs start.
    Platform::setProgramsDir(m_programs);
    m_server = std::make_unique<Server>();
    QVERIFY2(m_server->start(), qPrintable(m_server->peer().errorText()));
    // Without a third argument the package leads to "filelist.xml", as the requests in the tests
    // below show. dataFilesAreFetchedInOrder() builds its own package to get another name.
    QVERIFY(buildPackage(m_programs + QStringLiteral("/pelmoraserv.rcc"),
                         packageXml(QStringLiteral("1.0"), QStringLiteral("1.0"))));
    QVERIFY(buildPackage(m_programs + QStringLiteral("/pelmora.rcc"),
                         packageXml(QStringLiteral("1.0"), QStringLiteral("1.0"))));
}

void TestDokariDir::cleanup()
{
    // The jobs go first, while the server they talk to and the folder they write in still exist.
    qDeleteAll(startedJobs);
    startedJobs.clear();
    // The current folder never changes, and every package read is released again.
    QCOMPARE(QDir::currentPath(), m_startFolder);
    QVERIFY(noPackageLeftRegistered());
    // The outer folder comes last because its destructor deletes the tree from disk.
    m_server.reset();
    m_session.reset();
    m_outer.reset();
}

// Waits for a first request and then for isDone(), so the caller finds the files in their final
// state. A failed check in here returns from this helper alone: the failure is recorded and the
// calling test goes on.
void TestDokariDir::mirrorToTheEnd(const QString &folder)
{
    DokariDir *dir = mirrorServerFolder(readEndpoints(), folder);
    QVERIFY(dir);
    QVERIFY(m_server->peer().waitForRequests(1, Wait));
    QTRY_VERIFY_WITH_TIMEOUT(dir->isDone(), Wait);
}

// The decision rests on size alone, the list's weight against the local file's bytes. With a
// weight of 8, "local-AB" (8 bytes) is kept, while "local-ABC" (9) and "local-A" (7) are fetched.
// The list's order is also the order of the requests.
void TestDokariDir::onlyMissingFilesAndOtherSizesAreFetched()
{
    const QString local = m_programs + QStringLiteral("/cliparts/");
    // Same size, other contents: kept. One byte more or less: fetched.
    QVERIFY(writeFile(local + QStringLiteral("same.png"), "local-AB"));
    QVERIFY(writeFile(local + QStringLiteral("longer.png"), "local-ABC"));
    QVERIFY(writeFile(local + QStringLiteral("shorter.png"), "local-A"));
    // Without a weight the size counts as 0: fetched unless the local file is empty.
    QVERIFY(writeFile(local + QStringLiteral("noweight.png"), "x"));
    // Its weight in the list, "eight", is not a number and counts as 0. The local file has 0 bytes
    // too, so it is not fetched.
    QVERIFY(writeFile(local + QStringLiteral("empty.png"), ""));
    // The server has all six files, so one that is not requested was left out by choice and not
    // for want of a copy.
    for (const char *name : {"same.png", "longer.png", "shorter.png", "missing.png", "noweight.png", "empty.png"})
        QVERIFY(m_server->put(QStringLiteral("cliparts/") + QLatin1String(name), "server-X"));
    QVERIFY(m_server->put(QStringLiteral("filelist.xml"),
                          clipartList(QStringLiteral("<file name=\"same.png\" weight=\"8\"/>"
                                                     "<file name=\"longer.png\" weight=\"8\"/>"
                                                     "<file name=\"shorter.png\" weight=\"8\"/>"
                                                     "<file name=\"missing.png\" weight=\"8\"/>"
                                                     "<file name=\"noweight.png\"/>"
                                                     "<file name=\"empty.png\" weight=\"eight\"/>"))));
    mirrorToTheEnd(QStringLiteral("cliparts"));

    QCOMPARE(requestedPaths(m_server->peer()),
             (QStringList{"/update/filelist.xml", "/update/cliparts/longer.png", "/update/cliparts/shorter.png",
                          "/update/cliparts/missing.png", "/update/cliparts/noweight.png"}));
    QCOMPARE(readFile(local + QStringLiteral("same.png")), QByteArray("local-AB"));
    QCOMPARE(readFile(local + QStringLiteral("empty.png")), QByteArray());
    for (const char *name : {"longer.png", "shorter.png", "missing.png", "noweight.png"})
        QCOMPARE(readFile(local + QLatin1String(name)), QByteArray("server-X"));
    // The list is kept where "-p" reads it; no temporary file stays behind.
    QCOMPARE(readFile(m_programs + QStringLiteral("/filelist.xml")),
             readFile(m_server->path(QStringLiteral("filelist.xml"))));
    // Six files and nothing else: a temporary file left in the folder would make it seven.
    QCOMPARE(treeOf(local).size(), 6);
}

void TestDokariDir::nestedAndEmptyFoldersAreMade()
{
    // The space and the "#" test the address that is built: a "#" sent as it stands would start a
    // fragment and cut the path short. The contents are 6 bytes, as the list's weight says.
    QVERIFY(m_server->put(QStringLiteral("templates/boda/clasica/page 1#a.xml"), "<n1/>\n"));
    QVERIFY(m_server->put(QStringLiteral("templates/top.xml"), "<t/>"));
    QVERIFY(m_server->put(QStringLiteral("filelist.xml"),
                          "<filelist><templates name=\"templates\">"
                          "<dir name=\"boda\"><dir name=\"clasica\"><file name=\"page 1#a.xml\" weight=\"6\"/></dir>"
                          "<dir name=\"vacia\"/></dir>"
                          "<empty name=\"nada\"/><file name=\"top.xml\" weight=\"4\"/>"
                          "</templates></filelist>"));
    mirrorToTheEnd(QStringLiteral("templates"));
    const QString local = m_programs + QStringLiteral("/templates");
    // "boda/vacia" and "nada" hold no files, yet both must exist: an empty "dir" makes a folder,
    // and so does the "empty" element.
    QCOMPARE(treeOf(local), (QStringList{"boda", "boda/clasica", "boda/clasica/page 1#a.xml", "boda/vacia", "nada",
                                         "top.xml"}));
    QCOMPARE(readFile(local + QStringLiteral("/boda/clasica/page 1#a.xml")), QByteArray("<n1/>\n"));
    QCOMPARE(readFile(local + QStringLiteral("/top.xml")), QByteArray("<t/>"));
}

// Pairs a name that must not be followed with the tree expected afterwards. Where a bad name
// stands inside the mirrored folder, good.png still arrives. Where the first level itself is
// wrong, nothing does.
void TestDokariDir::namesLeadingOutsideArePassedOver_data()
{
    QTest::addColumn<QString>("inside");
    QTest::addColumn<QString>("rootName");
    QTest::addColumn<QStringList>("expected"); // the programs' folder afterwards, the packages aside

    const QStringList good{"cliparts", "cliparts/good.png"};
    const QString goodFile = QStringLiteral("<file name=\"good.png\" weight=\"4\"/>");
    // The bad entry is placed before good.png, so good.png arrives only if the job carries on
    // after passing the bad one over.
    auto row = [&](const char *name, const QString &bad) {
        QTest::newRow(name) << bad + goodFile << QStringLiteral("cliparts") << good;
    };
    row("file ..", QStringLiteral("<file name=\"..\" weight=\"4\"/>"));
    row("folder .. with a file", QStringLiteral("<dir name=\"..\"><file name=\"escaped.png\" weight=\"4\"/></dir>"));
    row("file .", QStringLiteral("<file name=\".\" weight=\"4\"/>"));
    row("absolute file", QStringLiteral("<file name=\"/tmp/escaped.png\" weight=\"4\"/>"));
    // Followed literally from "cliparts", this goes into "a", back to "cliparts", up to the
    // programs' folder and up once more into the outer folder, where the check on m_outer would
    // find escaped.png.
    row("slash in a folder", QStringLiteral("<dir name=\"a/../../..\"><file name=\"escaped.png\" weight=\"4\"/></dir>"));
    row("backslash", QStringLiteral("<file name=\"..\\escaped.png\" weight=\"4\"/>"));
    row("drive", QStringLiteral("<dir name=\"C:\"><file name=\"escaped.png\" weight=\"4\"/></dir>"));
    // An empty folder name would resolve to "cliparts" itself, so the file would land inside the
    // tree. It still has to be passed over.
    row("empty name", QStringLiteral("<dir name=\"\"><file name=\"escaped.png\" weight=\"4\"/></dir>"));
    // The XML reader turns "&#9;" into a tab, so the name the job gets contains a real control
    // character.
    row("control character", QStringLiteral("<file name=\"a&#9;b.png\" weight=\"4\"/>"));
    // The first level must be the folder mirrored, not another one nor one outside.
    QTest::newRow("first level names another folder") << goodFile << QStringLiteral("layouts") << QStringList{};
    QTest::newRow("first level is ..") << goodFile << QStringLiteral("..") << QStringList{};
    // "null" is a marker: the test strips the name attribute altogether for this row.
    QTest::newRow("first level missing") << goodFile << QStringLiteral("null") << QStringList{};
}

void TestDokariDir::namesLeadingOutsideArePassedOver()
{
    QFETCH(QString, inside);
    QFETCH(QString, rootName);
    QFETCH(QStringList, expected);
    QVERIFY(m_server->put(QStringLiteral("cliparts/good.png"), "good"));
    // Both places a bad name could lead to on the server do have a file. A job that asked for one
    // would get it and store it, instead of being saved by a 404.
    QVERIFY(m_server->put(QStringLiteral("escaped.png"), "bad!"));
    QVERIFY(m_server->put(QStringLiteral("cliparts/escaped.png"), "bad!"));
    QByteArray list = clipartList(inside, rootName);
    if (rootName == QLatin1String("null"))
        list.replace("<cliparts name=\"null\">", "<cliparts>");
    QVERIFY(m_server->put(QStringLiteral("filelist.xml"), list));
    mirrorToTheEnd(QStringLiteral("cliparts"));

    // What init() and the list download put there is taken out by exact name. A file left inside
    // "tmp" would appear as "tmp/..." and stay in the comparison.
    QStringList tree = treeOf(m_programs);
    for (const char *ours : {"filelist.xml", "pelmora.rcc", "pelmoraserv.rcc", "tmp"})
        tree.removeAll(QLatin1String(ours));
    QCOMPARE(tree, expected);
    // Searches the outer folder as well, which catches a file that landed one level above the
    // programs' folder. The next check covers the row with the absolute path.
    QCOMPARE(treeOf(m_outer->path()).filter(QStringLiteral("escaped")), QStringList{});
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/escaped.png")));
}

// The second row's target lies inside the programs' folder, and it is refused all the same: what
// counts is leaving the folder being mirrored.
void TestDokariDir::aLinkLeadingOutsideIsNotWrittenThrough_data()
{
    QTest::addColumn<QString>("target"); // relative to the folder that holds the programs' folder
    QTest::addColumn<QString>("linkAt"); // relative to the programs' folder
    QTest::newRow("a level leading out of the programs' folder") << "elsewhere" << "cliparts/linked";
    QTest::newRow("a level leading into another mirrored folder") << "programs/templates" << "cliparts/linked";
    QTest::newRow("the mirrored folder itself leading out") << "elsewhere" << "cliparts";
}

void TestDokariDir::aLinkLeadingOutsideIsNotWrittenThrough()
{
    QFETCH(QString, target);
    QFETCH(QString, linkAt);
    // A folder of the local tree that is a link to somewhere else (made by hand or by a package).
    const QString elsewhere = m_outer->filePath(target);
    QVERIFY(QDir().mkpath(elsewhere));
    // Makes the folder that will hold the link: "cliparts" for "cliparts/linked". For "cliparts"
    // itself that is the programs' folder, which exists already, and mkpath() accepts that.
    QVERIFY(QDir().mkpath(QFileInfo(m_programs + QLatin1Char('/') + linkAt).absolutePath()));
    QVERIFY(QFile::link(elsewhere, m_programs + QLatin1Char('/') + linkAt));
    QVERIFY(m_server->put(QStringLiteral("cliparts/linked/escaped.png"), "bad!"));
    QVERIFY(m_server->put(QStringLiteral("cliparts/good.png"), "good"));
    // Below the link the list asks for a file and for a folder without files, because making
    // "deeper" would also be a write through the link.
    QVERIFY(m_server->put(QStringLiteral("filelist.xml"),
                          clipartList(QStringLiteral("<dir name=\"linked\"><file name=\"escaped.png\" weight=\"4\"/>"
                                                     "<dir name=\"deeper\"/></dir><file name=\"good.png\" weight=\"4\"/>"))));
    mirrorToTheEnd(QStringLiteral("cliparts"));
    QCOMPARE(treeOf(elsewhere), QStringList{});
    // Left out when "cliparts" is the link, since good.png could then be stored only by going
    // through it.
    if (linkAt != QLatin1String("cliparts"))
        QCOMPARE(readFile(m_programs + QStringLiteral("/cliparts/good.png")), QByteArray("good"));
}

// Puts four failures of different kinds ahead of one good file: two names the server was never
// given, a status 500 and a dropped connection. after.png can arrive only if no failure stops the
// queue.
void TestDokariDir::errorPagesAreNotStoredAndTheQueueGoesOn()
{
    const QString local = m_programs + QStringLiteral("/borders/");
    // "old contents" is 12 bytes against a weight of 100, so both old files count as outdated and
    // are asked for. They must survive the failed replies.
    QVERIFY(writeFile(local + QStringLiteral("gone.png"), "old contents"));
    QVERIFY(writeFile(local + QStringLiteral("broken.png"), "old contents"));
    QVERIFY(m_server->put(QStringLiteral("borders/after.png"), "after"));
    m_server->peer().setAnswer(QStringLiteral("/update/borders/broken.png"),
                               HttpPeer::Answer::text("<html>Internal Server Error</html>", 500));
    m_server->peer().setAnswer(QStringLiteral("/update/borders/dropped.png"), HttpPeer::Answer::dropped());
    QVERIFY(m_server->put(QStringLiteral("filelist.xml"),
                          "<filelist><borders name=\"borders\">"
                          "<file name=\"gone.png\" weight=\"100\"/><file name=\"broken.png\" weight=\"100\"/>"
                          "<file name=\"dropped.png\" weight=\"100\"/><file name=\"missing.png\" weight=\"100\"/>"
                          "<file name=\"after.png\" weight=\"5\"/></borders></filelist>"));
    mirrorToTheEnd(QStringLiteral("borders"));

    // (The network layer may ask again once for the dropped one.)
    QCOMPARE(requestedPaths(m_server->peer()).last(), QStringLiteral("/update/borders/after.png"));
    QCOMPARE(readFile(local + QStringLiteral("gone.png")), QByteArray("old contents"));
    QCOMPARE(readFile(local + QStringLiteral("broken.png")), QByteArray("old contents"));
    QCOMPARE(readFile(local + QStringLiteral("after.png")), QByteArray("after"));
    // dropped.png and missing.png had no old copy and must not appear at all, not even as an empty
    // or partial file.
    QCOMPARE(treeOf(local), (QStringList{"after.png", "broken.png", "gone.png"}));
}

// The 404's body is a well-formed list, so nothing but the status tells that it must not be used.
// The old list on disk names a.png too, and it must not take the reply's place.
void TestDokariDir::anErrorPageForTheListMirrorsNothing()
{
    const QString oldList = clipartList(QStringLiteral("<file name=\"a.png\" weight=\"1\"/>"));
    QVERIFY(writeFile(m_programs + QStringLiteral("/filelist.xml"), oldList.toUtf8()));
    QVERIFY(m_server->put(QStringLiteral("cliparts/a.png"), "a"));
    m_server->peer().setAnswer(QStringLiteral("/update/filelist.xml"),
                               HttpPeer::Answer::text(clipartList(QStringLiteral("<file name=\"a.png\"/>")), 404));
    mirrorToTheEnd(QStringLiteral("cliparts"));
    // A single request shows that neither the body of the error nor the old list was worked
    // through; either would have led to a.png.
    QCOMPARE(requestedPaths(m_server->peer()), QStringList{"/update/filelist.xml"});
    QCOMPARE(readFile(m_programs + QStringLiteral("/filelist.xml")), oldList.toUtf8());
    QVERIFY(!QFile::exists(m_programs + QStringLiteral("/cliparts")));
}

// The list has elements for "cliparts" and "layouts" but none for "backgrounds". The list is
// therefore fetched, nothing else is asked for and the local folder is not even created.
void TestDokariDir::listWithoutTheFolderMirrorsNothing()
{
    QVERIFY(m_server->put(QStringLiteral("filelist.xml"), clipartList(QStringLiteral("<file name=\"a.png\"/>"))));
    QVERIFY(m_server->put(QStringLiteral("layouts/l.xml"), "lay"));
    mirrorToTheEnd(QStringLiteral("backgrounds"));
    QCOMPARE(requestedPaths(m_server->peer()), QStringList{"/update/filelist.xml"});
    QVERIFY(!QFile::exists(m_programs + QStringLiteral("/backgrounds")));

    // The built program says why.
    QProcess dokari;
    dokari.setWorkingDirectory(m_programs);
    // The child is given no environment of its own, so it inherits this process's settings, and it
    // finds its packages through the working directory.
    dokari.start(QStringLiteral(DOKARI_PROGRAM), {QStringLiteral("-g")});
    QVERIFY(dokari.waitForStarted(Wait));
    const QByteArray said("No hay nodos con ese nombre\n");
    QTRY_VERIFY_WITH_TIMEOUT(dokari.bytesAvailable() >= said.size(), Wait);
    // Compared whole, so the message must be the first and only thing printed up to this point.
    QCOMPARE(dokari.readAllStandardOutput(), said);
    // Nothing to fetch: the run ends.
    QTRY_COMPARE_WITH_TIMEOUT(dokari.state(), QProcess::NotRunning, Wait);
    QCOMPARE(dokari.exitStatus(), QProcess::NormalExit);
    QCOMPARE(dokari.exitCode(), 0);
}

void TestDokariDir::aMirroringRunEndsOnceItsLastFileIsIn()
{
    // Two jobs in one run: it ends when the slower one has its last file, not before.
    QVERIFY(m_server->put(QStringLiteral("cliparts/a.png"), "a"));
    QVERIFY(m_server->put(QStringLiteral("layouts/l.xml"), "<l/>"));
    // With half a second of delay, b.png comes well after a.png and l.xml. Its 5000 bytes match
    // the weight in the list, as a complete picture's must.
    HttpPeer::Answer slow = HttpPeer::Answer::text(QByteArray(5000, 'b'));
    slow.delayMs = 500;
    m_server->peer().setAnswer(QStringLiteral("/update/cliparts/b.png"), slow);
    QVERIFY(m_server->put(QStringLiteral("filelist.xml"),
                          "<filelist><cliparts name=\"cliparts\"><file name=\"a.png\" weight=\"1\"/>"
                          "<file name=\"b.png\" weight=\"5000\"/></cliparts>"
                          "<layouts name=\"layouts\"><file name=\"l.xml\" weight=\"4\"/></layouts></filelist>"));
    QProcess dokari;
    dokari.setWorkingDirectory(m_programs);
    // Two options start two jobs in the same child. If the run ended with the faster one, "-l",
    // b.png would be missing when the files are compared.
    dokari.start(QStringLiteral(DOKARI_PROGRAM), {QStringLiteral("-c"), QStringLiteral("-l")});
    QVERIFY(dokari.waitForFinished(Wait));
    QCOMPARE(dokari.exitStatus(), QProcess::NormalExit);
    QCOMPARE(dokari.exitCode(), 0);
    QCOMPARE(readFile(m_programs + QStringLiteral("/cliparts/a.png")), QByteArray("a"));
    QCOMPARE(readFile(m_programs + QStringLiteral("/cliparts/b.png")), QByteArray(5000, 'b'));
    QCOMPARE(readFile(m_programs + QStringLiteral("/layouts/l.xml")), QByteArray("<l/>"));
}

void TestDokariDir::dataFilesAreFetchedInOrder()
{
    // Replaces the package from init() with one that names "lista.xml", which shows that the
    // list's name is taken from the local package and is not fixed.
    QVERIFY(buildPackage(m_programs + QStringLiteral("/pelmora.rcc"),
                         packageXml(QStringLiteral("1.0"), QStringLiteral("1.0"), QStringLiteral("lista.xml"))));
    for (const char *name : {"lista.xml", "version.xml", "api.xml", "drs.xml"})
        QVERIFY(m_server->put(QLatin1String(name), xmlFile(name)));
    QVERIFY(buildPackage(m_server->path(QStringLiteral("pelmoraserv.rcc")),
                         packageXml(QStringLiteral("1.1"), QStringLiteral("1.0"))));
    const QByteArray serverPackage = readFile(m_server->path(QStringLiteral("pelmoraserv.rcc")));
    // An error page for one of them keeps the old copy.
    QVERIFY(writeFile(m_programs + QStringLiteral("/api.xml"), "old api"));
    m_server->peer().setAnswer(QStringLiteral("/update/api.xml"), HttpPeer::Answer::text("Not Found", 404));

    DokariDown *down = updateDataFiles(readEndpoints());
    QVERIFY(down);
    // Five requests are expected: the list, three data files and the server's package. The count
    // includes api.xml, whose 404 must not stop the two behind it.
    QVERIFY(m_server->peer().waitForRequests(5, Wait));
    QTRY_VERIFY_WITH_TIMEOUT(down->isDone(), Wait);
    QCOMPARE(requestedPaths(m_server->peer()),
             (QStringList{"/update/lista.xml", "/update/version.xml", "/update/api.xml", "/update/drs.xml",
                          "/update/pelmoraserv.rcc"}));
    QCOMPARE(readFile(m_programs + QStringLiteral("/lista.xml")), xmlFile("lista.xml"));
    QCOMPARE(readFile(m_programs + QStringLiteral("/api.xml")), QByteArray("old api"));
    // The bytes on disk are now those of the server's 1.1 package and no longer the 1.0 copy that
    // init() made.
    QCOMPARE(readFile(m_programs + QStringLiteral("/pelmoraserv.rcc")), serverPackage);
}

// With a local package that cannot be read there are no names to go by, so the server's package is
// the only thing asked for. A second run then has a readable package again, in which just the
// list's name is unusable.
void TestDokariDir::dataFilesWithAnUnreadableLocalPackage()
{
    QVERIFY(writeFile(m_programs + QStringLiteral("/pelmora.rcc"), "no package"));
    QVERIFY(m_server->put(QStringLiteral("pelmoraserv.rcc"), "server package"));
    DokariDown *down = updateDataFiles(readEndpoints());
    QVERIFY(down);
    QVERIFY(m_server->peer().waitForRequests(1, Wait));
    QTRY_VERIFY_WITH_TIMEOUT(down->isDone(), Wait);
    QCOMPARE(requestedPaths(m_server->peer()), QStringList{"/update/pelmoraserv.rcc"});

    // Names in the package that lead outside are passed over; the others still come.
    QVERIFY(buildPackage(m_programs + QStringLiteral("/pelmora.rcc"),
                         packageXml(QStringLiteral("1.0"), QStringLiteral("1.0"), QStringLiteral("../lista.xml"))));
    DokariDown *second = updateDataFiles(readEndpoints());
    // The server keeps counting over both runs: 1 request from the first and 4 from the second.
    // For the same reason mid(1) skips the first run's entry below.
    QVERIFY(m_server->peer().waitForRequests(5, Wait));
    QTRY_VERIFY_WITH_TIMEOUT(second->isDone(), Wait);
    QCOMPARE(requestedPaths(m_server->peer()).mid(1),
             (QStringList{"/update/version.xml", "/update/api.xml", "/update/drs.xml", "/update/pelmoraserv.rcc"}));
}

// Product files are stored as products/group/name/file, for example "albums", "clasico" and
// "cover.jpg". The list is read from disk, so the server is not asked for it and the first request
// is already a picture.
void TestDokariDir::productFilesGoBelowProducts()
{
    const QString local = m_programs + QStringLiteral("/products/");
    // Product files come on every run, whatever is on disk.
    QVERIFY(writeFile(local + QStringLiteral("albums/clasico/cover.jpg"), "same"));
    for (const char *name : {"albums/clasico/cover.jpg", "albums/clasico/info.product", "albums/clasico/p1.jpg",
                             "calendars/mesa/info.product"})
        QVERIFY(m_server->put(QStringLiteral("products/") + QLatin1String(name), xmlFile(name)));
    // Three entries must be passed over: a file name with "../../", a product called "..", and
    // early.jpg, which stands before the name of its product. Files listed under "images" and
    // "data" are fetched in the order written.
    QVERIFY(writeFile(m_programs + QStringLiteral("/filelist.xml"),
                      "<filelist><products>"
                      "<albums>"
                      "<product idProducto=\"3\" minPages=\"20\"><nombre>clasico</nombre><descripcion>x</descripcion>"
                      "<images><f name=\"cover.jpg\"/><f name=\"p1.jpg\"/><f name=\"../../escaped.jpg\"/></images>"
                      "<data><f name=\"info.product\"/></data></product>"
                      "<product><files><f name=\"early.jpg\"/></files><nombre>tarde</nombre></product>"
                      "<product><nombre>..</nombre><files><f name=\"escaped.jpg\"/></files></product>"
                      "</albums>"
                      "<calendars><product><nombre>mesa</nombre><data><f name=\"info.product\"/></data></product>"
                      "</calendars>"
                      "</products></filelist>"));
    DokariDir *dir = mirrorProductFiles(readEndpoints());
    QVERIFY(dir);
    QVERIFY(m_server->peer().waitForRequests(4, Wait));
    QTRY_VERIFY_WITH_TIMEOUT(dir->isDone(), Wait);
    QCOMPARE(requestedPaths(m_server->peer()),
             (QStringList{"/update/products/albums/clasico/cover.jpg", "/update/products/albums/clasico/p1.jpg",
                          "/update/products/albums/clasico/info.product", "/update/products/calendars/mesa/info.product"}));
    // No folder "tarde" appears: a product from which nothing is fetched leaves no trace on disk.
    QCOMPARE(treeOf(local), (QStringList{"albums", "albums/clasico", "albums/clasico/cover.jpg",
                                         "albums/clasico/info.product", "albums/clasico/p1.jpg", "calendars",
                                         "calendars/mesa", "calendars/mesa/info.product"}));
    QCOMPARE(readFile(local + QStringLiteral("albums/clasico/cover.jpg")), xmlFile("albums/clasico/cover.jpg"));
}

// All these bodies come with status 200, so the contents themselves have to give them away: not
// well-formed XML, empty, of the wrong length or not a package.
void TestDokariDir::aReplyThatIsNotWhatWasAskedForReplacesNothing_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("file"); // in the programs' folder, and below "/update/" on the server
    QTest::addColumn<QByteArray>("body"); // the reply, with status 200; "cut package": half a package

    const QByteArray list = xmlFile("list");
    QTest::newRow("-c, the list is a maintenance page") << "-c" << "filelist.xml" << MaintenancePage;
    QTest::newRow("-c, the list is empty") << "-c" << "filelist.xml" << QByteArray();
    QTest::newRow("-c, the list is cut short") << "-c" << "filelist.xml" << QByteArray("<filelist><cliparts name=");
    QTest::newRow("-c, a picture is a page") << "-c" << "cliparts/a.png" << MaintenancePage;
    QTest::newRow("-c, a picture is empty") << "-c" << "cliparts/a.png" << QByteArray();
    // One byte less than the weight of 33917 that the test's list gives for a.png, the smallest
    // shortfall there can be.
    QTest::newRow("-c, a picture is cut short") << "-c" << "cliparts/a.png" << QByteArray(33916, 'p');
    QTest::newRow("-d, api.xml is a page") << "-d" << "api.xml" << MaintenancePage;
    QTest::newRow("-d, version.xml is empty") << "-d" << "version.xml" << QByteArray();
    QTest::newRow("-d, drs.xml is cut short") << "-d" << "drs.xml" << QByteArray("<drs><entrada>");
    QTest::newRow("-d, the list is a page") << "-d" << "filelist.xml" << MaintenancePage;
    QTest::newRow("-d, the server's package is a page") << "-d" << "pelmoraserv.rcc" << MaintenancePage;
    // Only a marker. The real package is built while the test runs, so the test swaps this text
    // for the first half of that package.
    QTest::newRow("-d, the server's package is cut short") << "-d" << "pelmoraserv.rcc" << QByteArray("cut package");
    QTest::newRow("-p, info.product is a page") << "-p" << "products/albums/clasico/info.product" << MaintenancePage;
    QTest::newRow("-p, info.product is empty") << "-p" << "products/albums/clasico/info.product" << QByteArray();
}

// Fills the server with good files, replaces the reply for one of them, runs the job of the row's
// option and checks that the local copy kept its bytes. Everything else is in order, so the
// outcome hangs on that single reply.
void TestDokariDir::aReplyThatIsNotWhatWasAskedForReplacesNothing()
{
    QFETCH(QString, option);
    QFETCH(QString, file);
    QFETCH(QByteArray, body);
    // The server holds good files; the one of the row comes back as `body`.
    const QByteArray goodList = "<filelist><cliparts name=\"cliparts\"><file name=\"a.png\" weight=\"33917\"/>"
                                "</cliparts><products><albums><p><nombre>clasico</nombre><data>"
                                "<f name=\"info.product\"/></data></p></albums></products></filelist>\n";
    QVERIFY(m_server->put(QStringLiteral("filelist.xml"), goodList));
    QVERIFY(m_server->put(QStringLiteral("cliparts/a.png"), QByteArray(33917, 'a')));
    for (const char *name : {"version.xml", "api.xml", "drs.xml", "products/albums/clasico/info.product"})
        QVERIFY(m_server->put(QLatin1String(name), xmlFile(name)));
    QVERIFY(buildPackage(m_server->path(QStringLiteral("pelmoraserv.rcc")),
                         packageXml(QStringLiteral("2.0"), QStringLiteral("2.0"))));
    if (body == "cut package") {
        const QByteArray whole = readFile(m_server->path(QStringLiteral("pelmoraserv.rcc")));
        body = whole.left(whole.size() / 2);
    }
    // The answer set for this path takes precedence over the good file put there before.
    m_server->peer().setAnswer(QStringLiteral("/update/") + file, HttpPeer::Answer::text(body));

    // What is there before: the old copies (the list "-p" reads among them).
    const QString local = m_programs + QLatin1Char('/') + file;
    // "-p" needs a usable list on disk. In the rows where the list itself is under test it gets
    // "old copy" as its contents a few lines below.
    if (file != QLatin1String("filelist.xml"))
        QVERIFY(writeFile(m_programs + QStringLiteral("/filelist.xml"), goodList));
    // The package that init() built serves as the old copy of pelmoraserv.rcc. For a.png, "old
    // copy" is 8 bytes and not 33917, so the picture is really fetched.
    if (file != QLatin1String("pelmoraserv.rcc"))
        QVERIFY(writeFile(local, "old copy"));
    const QByteArray before = readFile(local);

    if (option == QLatin1String("-c")) {
        mirrorToTheEnd(QStringLiteral("cliparts"));
    } else if (option == QLatin1String("-d")) {
        DokariDown *down = updateDataFiles(readEndpoints());
        QVERIFY(down);
        // All five are asked for in every "-d" row, so a refused reply, even one for the list,
        // does not hold back the files after it.
        QVERIFY(m_server->peer().waitForRequests(5, Wait));
        QTRY_VERIFY_WITH_TIMEOUT(down->isDone(), Wait);
    } else {
        DokariDir *dir = mirrorProductFiles(readEndpoints());
        QVERIFY(dir);
        QVERIFY(m_server->peer().waitForRequests(1, Wait));
        QTRY_VERIFY_WITH_TIMEOUT(dir->isDone(), Wait);
    }
    // Without this check an unchanged file would prove nothing, since a job that never asked for
    // it would leave it unchanged too.
    QVERIFY(requestedPaths(m_server->peer()).contains(QStringLiteral("/update/") + file));
    QCOMPARE(readFile(local), before);
    // A list that is not whole mirrors nothing.
    if (option == QLatin1String("-c") && file == QLatin1String("filelist.xml"))
        QVERIFY(!QFile::exists(m_programs + QStringLiteral("/cliparts")));
}

// As the waits run on Qt's event loop, the application object this macro creates is required, and
// the .moc include belongs to the Q_OBJECT class defined above.
QTEST_MAIN(TestDokariDir)
#include "tst_dokaridir.moc"
