/*
 * Checks the software update: versions in a local package are compared with those in the server's
 * package, and the archives of products that differ are fetched from a local HTTP server and
 * stored as ".new" files. Most tests write both packages first, prepare the server's answers,
 * start the update through updateSoftware() or parseArguments(), and then let the event loop run
 * until finishDownload has come once per archive. init() and cleanup() give each test a fresh
 * Session and Server, and the jobs are deleted before either of them.
 */
#include <QDir>
#include <QFile>
#include <QResource>
#include <QSignalSpy>

#include <memory>

#include "commandline.h"
#include "dialogstate.h"
#include "dokarisoft.h"
#include "mirrorfixture.h"
#include "transfertestsupport.h"

using namespace MirrorFixture;
using namespace TransferTestSupport;

namespace {

// The text finishDownload carries for an archive that was stored; a failed download has to carry
// something else.
const QString Arrived =
    QStringLiteral("Se ha finalizado de descargar la nueva versión. Reinicie para que tenga efecto.");

// A small but whole zip archive: one stored entry, its central directory and end record.
QByteArray zipArchive(const QByteArray &marker)
{
    // The lengths are passed explicitly and the zero bytes added as counted runs, because a plain
    // C string would end at the first zero. The parts take 30, 46 and 22 bytes, so a marker of n
    // bytes gives 98 + n. The marker makes archives of different products compare unequal.
    QByteArray zip("PK\x03\x04", 4);
    zip += QByteArray(26, '\0') + marker;
    zip += QByteArray("PK\x01\x02", 4) + QByteArray(42, '\0');
    zip += QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    return zip;
}

} // namespace

class TestDokariSoft : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void equalVersionsEndTheRun();
    void differentVersionsAreDownloaded_data();
    void differentVersionsAreDownloaded();
    void aMissingOrBrokenArchiveIsNotStored_data();
    void aMissingOrBrokenArchiveIsNotStored();
    void aReadOnlyLocalPackageIsNotReplaced();
    void anUnreadableLocalPackageDownloadsEverything();
    void zipArchivesAreRecognised_data();
    void zipArchivesAreRecognised();

private:
    void writePackages(const QString &localPelmora, const QString &localDokari, const QString &serverPelmora,
                       const QString &serverDokari);
    QString programsPath(const QString &name) const { return m_session->programsDir() + QLatin1Char('/') + name; }

    // Owned by the fixture and replaced for each test, so no files, boxes or recorded ends carry
    // over.
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Server> m_server;
    // Borrowed: the tests never delete it, and cleanup() clears it once the started jobs are gone.
    DokariSoft *m_soft = nullptr;
};

void TestDokariSoft::init()
{
    m_session = std::make_unique<Session>();
    m_server = std::make_unique<Server>();
    QVERIFY2(m_server->start(), qPrintable(m_server->peer().errorText()));
}

void TestDokariSoft::cleanup()
{
    // The jobs go first, while the server and the folder they work with still exist. The two
    // checks that follow depend on this order too: they look for package resources that are still
    // registered after the jobs have ended.
    qDeleteAll(startedJobs);
    startedJobs.clear();
    m_soft = nullptr;
    QVERIFY(!QFile::exists(QStringLiteral(":/pelmora.xml")));
    QVERIFY(QDir(QStringLiteral(":/")).entryList().filter(QStringLiteral("dokari-package")).isEmpty());
    m_server.reset();
    m_session.reset();
}

void TestDokariSoft::writePackages(const QString &localPelmora, const QString &localDokari,
                                   const QString &serverPelmora, const QString &serverDokari)
{
    QVERIFY(buildPackage(programsPath(QStringLiteral("pelmora.rcc")), packageXml(localPelmora, localDokari)));
    // The extra element makes the two files differ even when the versions are equal. Without it,
    // comparing their bytes could not tell whether the local package was replaced.
    QVERIFY(buildPackage(programsPath(QStringLiteral("pelmoraserv.rcc")),
                         packageXml(serverPelmora, serverDokari, QStringLiteral("filelist.xml"),
                                    QStringLiteral("<marca>servidor</marca>"))));
}

void TestDokariSoft::equalVersionsEndTheRun()
{
    writePackages(QStringLiteral("2.1"), QStringLiteral("1.4"), QStringLiteral("2.1"), QStringLiteral("1.4"));
    QVERIFY(parseArguments({QStringLiteral("Dokari"), QStringLiteral("-s")}));
    QCOMPARE(startedJobs.size(), 1);
    QCOMPARE(m_session->ends, QList<int>{0});
    // Equal versions still replace the local package with the server's; only the download is left
    // out.
    QCOMPARE(readFile(programsPath(QStringLiteral("pelmora.rcc"))), readFile(programsPath(QStringLiteral("pelmoraserv.rcc"))));
    // Gives a request sent by mistake time to arrive, since the list would be empty at once in any
    // case.
    QTest::qWait(200);
    QVERIFY(m_server->peer().requests().isEmpty());
    QVERIFY(m_session->boxes.isEmpty());

    // The built program prints the comparison twice and ends with exit code 0.
    writePackages(QStringLiteral("2.1"), QStringLiteral("1.4"), QStringLiteral("2.1"), QStringLiteral("1.4"));
    QProcess dokari;
    // Both packages lie in this folder. They were written anew just above because the first run
    // had already replaced the local one.
    dokari.setWorkingDirectory(m_session->programsDir());
    dokari.start(QStringLiteral(DOKARI_PROGRAM), {QStringLiteral("-s")});
    QVERIFY(dokari.waitForFinished(Wait));
    QCOMPARE(dokari.exitStatus(), QProcess::NormalExit);
    QCOMPARE(dokari.exitCode(), 0);
    QCOMPARE(dokari.readAllStandardOutput(), QByteArray("No se necesita actualizar.\nNo se necesita actualizar.\n"));
}

void TestDokariSoft::differentVersionsAreDownloaded_data()
{
    QTest::addColumn<QString>("localPelmora");
    QTest::addColumn<QString>("serverPelmora");
    QTest::addColumn<QString>("localDokari");
    QTest::addColumn<QString>("serverDokari");
    QTest::addColumn<QStringList>("archives"); // the products downloaded, in order

    QTest::newRow("designer") << "2.1" << "2.2" << "1.4" << "1.4" << QStringList{"pelmora"};
    QTest::newRow("Dokari") << "2.1" << "2.1" << "1.4" << "1.5" << QStringList{"dokari"};
    QTest::newRow("both, the designer first") << "2.1" << "2.2" << "1.4" << "1.5" << QStringList{"pelmora", "dokari"};
    // Compared character for character.
    QTest::newRow("other spacing") << "2.1" << "2.1 " << "1.4" << "1.4" << QStringList{"pelmora"};
    // A comparison that ignored case would take 2.1b and 2.1B for the same version and fetch
    // nothing.
    QTest::newRow("other case") << "2.1b" << "2.1B" << "1.4" << "1.4" << QStringList{"pelmora"};
    // Characters that would end the path are sent as part of it.
    QTest::newRow("query and fragment marks") << "2.1" << "2.2?b#c%" << "1.4" << "1.4" << QStringList{"pelmora"};
}

void TestDokariSoft::differentVersionsAreDownloaded()
{
    QFETCH(QString, localPelmora);
    QFETCH(QString, serverPelmora);
    QFETCH(QString, localDokari);
    QFETCH(QString, serverDokari);
    QFETCH(QStringList, archives);
    writePackages(localPelmora, localDokari, serverPelmora, serverDokari);
    const QByteArray localPackage = readFile(programsPath(QStringLiteral("pelmora.rcc")));
    QStringList paths;
    for (const QString &product : archives) {
        // The version in the archive's name is the server's, not the local one: server version 2.2
        // gives /update/versions/pelmora_2.2.zip.
        const QString version = product == QLatin1String("pelmora") ? serverPelmora : serverDokari;
        paths.append(QStringLiteral("/update/versions/") + product + QLatin1Char('_') + version + QStringLiteral(".zip"));
        // The designer's archive comes slowly: Dokari's version waits for it.
        HttpPeer::Answer answer = HttpPeer::Answer::text(zipArchive(product.toUtf8()));
        // With 300 ms for the first archive and none for the second, downloads running side by
        // side would finish in the wrong order and show up in the checks below.
        answer.delayMs = product == QLatin1String("pelmora") ? 300 : 0;
        QUrl encoded;
        // DecodedMode takes "?", "#" and "%" as plain characters of the path. Version "2.2?b#c%"
        // is therefore registered as pelmora_2.2%3Fb%23c%25.zip, the form in which it has to
        // arrive at the server.
        encoded.setPath(paths.last(), QUrl::DecodedMode);
        m_server->peer().setAnswer(encoded.path(QUrl::FullyEncoded), answer);
    }

    m_soft = updateSoftware(readEndpoints());
    QVERIFY(m_soft);
    // The spy is attached before the test first lets the event loop run, which happens in the QTRY
    // comparison below, so signals of replies handled there are counted.
    QSignalSpy finished(m_soft, &DokariSoft::finishDownload);
    // Nothing is recorded as the local version before the archives have arrived.
    QCOMPARE(readFile(programsPath(QStringLiteral("pelmora.rcc"))), localPackage);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), archives.size(), Wait);
    // A superfluous request or signal after the expected ones gets time to appear before the lists
    // are compared.
    QTest::qWait(100);

    // Decoded again to compare with the plain paths. Comparing whole lists checks number and order
    // together.
    QStringList requested = requestedPaths(m_server->peer());
    for (QString &path : requested)
        path = QUrl::fromPercentEncoding(path.toUtf8());
    QCOMPARE(requested, paths);
    for (const QString &product : archives)
        QCOMPARE(readFile(programsPath(product + QStringLiteral(".new"))), zipArchive(product.toUtf8()));
    // A product whose versions agree must leave no archive behind, so the ones not listed in the
    // row are checked as well.
    for (const char *product : {"pelmora", "dokari"}) {
        if (!archives.contains(QLatin1String(product)))
            QVERIFY(!QFile::exists(programsPath(QLatin1String(product) + QStringLiteral(".new"))));
    }
    QCOMPARE(readFile(programsPath(QStringLiteral("pelmora.rcc"))), readFile(programsPath(QStringLiteral("pelmoraserv.rcc"))));
    QCOMPARE(finished.first().at(0).toString(), Arrived);
    // The label keeps the last file name, the part after the final slash: "dokari_1.5.zip" when
    // both products were fetched.
    QCOMPARE(m_soft->dialog()->lblCurrentFile->text(), paths.last().mid(paths.last().lastIndexOf(QLatin1Char('/')) + 1));
    // The balloon tells it: no order box, and the run stays for the user to end.
    QVERIFY(m_soft->dialog()->trayIcon()->isVisible());
    QVERIFY(m_session->boxes.isEmpty());
    QVERIFY(m_session->ends.isEmpty());
}

void TestDokariSoft::aMissingOrBrokenArchiveIsNotStored_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("404") << 404 << QByteArray("<html>Not Found</html>") << false;
    // The body would pass as an archive, so only the status can reject it.
    QTest::newRow("500 with a zip body") << 500 << zipArchive("error") << false;
    QTest::newRow("200 that is no zip") << 200 << QByteArray("<html>Mantenimiento</html>") << false;
    // Keeps 40 of 101 bytes: the first entry with its marker takes 33, and 7 bytes of the central
    // directory follow. The end record is lost although the start looks right.
    QTest::newRow("200 cut short") << 200 << zipArchive("cut").left(40) << false;
    // Status and body are not used in this row; the dropped flag chooses an answer that closes the
    // connection.
    QTest::newRow("connection dropped") << 0 << QByteArray() << true;
}

void TestDokariSoft::aMissingOrBrokenArchiveIsNotStored()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, dropped);
    writePackages(QStringLiteral("2.1"), QStringLiteral("1.4"), QStringLiteral("2.2"), QStringLiteral("1.5"));
    const QByteArray localPackage = readFile(programsPath(QStringLiteral("pelmora.rcc")));
    // An archive from an earlier run stands in the way, to show that a failed download neither
    // overwrites nor removes it.
    QVERIFY(writeFile(programsPath(QStringLiteral("pelmora.new")), "earlier archive"));
    m_server->peer().setAnswer(QStringLiteral("/update/versions/pelmora_2.2.zip"),
                               dropped ? HttpPeer::Answer::dropped() : HttpPeer::Answer::text(body, status));
    m_server->peer().setAnswer(QStringLiteral("/update/versions/dokari_1.5.zip"), HttpPeer::Answer::text(zipArchive("d")));

    m_soft = updateSoftware(readEndpoints());
    QVERIFY(m_soft);
    QSignalSpy finished(m_soft, &DokariSoft::finishDownload);
    // The queue goes on to Dokari's version.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, Wait);
    QCOMPARE(readFile(programsPath(QStringLiteral("pelmora.new"))), QByteArray("earlier archive"));
    QCOMPARE(readFile(programsPath(QStringLiteral("dokari.new"))), zipArchive("d"));
    // Signals come for failures too, in the order of the queue: the first belongs to the failed
    // archive, the last to the one that was stored.
    QVERIFY(finished.first().at(0).toString() != Arrived);
    QCOMPARE(finished.last().at(0).toString(), Arrived);
    // The local package keeps the old versions, so the next run tries again.
    QCOMPARE(readFile(programsPath(QStringLiteral("pelmora.rcc"))), localPackage);
    QVERIFY(m_session->boxes.isEmpty());
    QVERIFY(m_session->ends.isEmpty());
}

void TestDokariSoft::aReadOnlyLocalPackageIsNotReplaced()
{
    writePackages(QStringLiteral("2.1"), QStringLiteral("1.4"), QStringLiteral("2.1"), QStringLiteral("1.4"));
    const QString local = programsPath(QStringLiteral("pelmora.rcc"));
    const QByteArray localPackage = readFile(local);
    // Without write permission the local package has to stay as it is, and the run still has to
    // end with 0. The packages differ in content despite their equal versions, so unchanged bytes
    // prove that nothing was copied.
    QVERIFY(QFile::setPermissions(local, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    QVERIFY(parseArguments({QStringLiteral("Dokari"), QStringLiteral("-s")}));
    QCOMPARE(m_session->ends, QList<int>{0});
    QCOMPARE(readFile(local), localPackage);
    QVERIFY(QFile::exists(local));
    QFile::setPermissions(local, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestDokariSoft::anUnreadableLocalPackageDownloadsEverything()
{
    QVERIFY(buildPackage(programsPath(QStringLiteral("pelmoraserv.rcc")),
                         packageXml(QStringLiteral("2.2"), QStringLiteral("1.5"))));
    // Six bytes that are no resource package, so there are no local versions to compare and both
    // products count as different.
    QVERIFY(writeFile(programsPath(QStringLiteral("pelmora.rcc")), "broken"));
    // put() takes the path below /update/, unlike setAnswer(), which is given the whole path in
    // the tests above.
    m_server->put(QStringLiteral("versions/pelmora_2.2.zip"), zipArchive("p"));
    m_server->put(QStringLiteral("versions/dokari_1.5.zip"), zipArchive("d"));
    m_soft = updateSoftware(readEndpoints());
    QSignalSpy finished(m_soft, &DokariSoft::finishDownload);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, Wait);
    QCOMPARE(readFile(programsPath(QStringLiteral("pelmora.new"))), zipArchive("p"));
    QCOMPARE(readFile(programsPath(QStringLiteral("dokari.new"))), zipArchive("d"));
    // Once both archives have arrived, the broken package is replaced by the server's, so the next
    // comparison has versions to read again.
    QCOMPARE(readFile(programsPath(QStringLiteral("pelmora.rcc"))), readFile(programsPath(QStringLiteral("pelmoraserv.rcc"))));
}

void TestDokariSoft::zipArchivesAreRecognised_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("zip");
    QTest::newRow("whole") << zipArchive("x") << true;
    // An archive without entries consists of its 22-byte end record alone, so a check that
    // insisted on a leading entry would wrongly refuse it.
    QTest::newRow("empty archive") << (QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')) << true;
    // The end record is followed by 1000 more bytes here, so it has to be searched for and not
    // expected in the last 22 bytes.
    QTest::newRow("with a comment") << (zipArchive("x") + QByteArray(1000, 'c')) << true;
    // Cutting 22 bytes from the end removes exactly the end record and leaves entry and directory
    // whole.
    QTest::newRow("no end record") << zipArchive("x").left(zipArchive("x").size() - 22) << false;
    // The end record's signature occurs inside the text with 36 bytes after it, room enough for
    // the rest of a record; finding it is not sufficient when the data begins like a web page.
    QTest::newRow("html") << QByteArray("<html><body>PK\x05\x06 error</body></html> padding padding") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestDokariSoft::zipArchivesAreRecognised()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, zip);
    QCOMPARE(DokariSoft::isZipArchive(data), zip);
}

QTEST_MAIN(TestDokariSoft)
#include "tst_dokarisoft.moc"
