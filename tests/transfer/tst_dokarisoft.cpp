#include "commandline.h"
#include "dokarisoft.h"
#include "httppeer.h"
#include "transfertestsupport.h"

using namespace TransferTestSupport;

namespace {

QByteArray versions(const QString &designer, const QString &dokari)
{
    return QStringLiteral("<?xml version=\"1.0\"?><versions><pelmora>%1</pelmora><dokari>%2</dokari>"
                          "<filelistaderess>filelist.xml</filelistaderess></versions>")
        .arg(designer, dokari)
        .toUtf8();
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray Archive = QByteArray("PK\x03\x04", 4) + " a new version of the designer";

} // namespace

class TestDokariSoft : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        delete softwareUpdater;
        softwareUpdater = nullptr;
        qunsetenv("PELMORA_SOFTWARE_HOST");
    }
    void versionsCompared_data();
    void versionsCompared();
};

void TestDokariSoft::versionsCompared_data()
{
    QTest::addColumn<QString>("localDesigner");
    QTest::addColumn<QString>("serverDesigner");
    QTest::addColumn<QString>("serverDokari");
    QTest::addColumn<QString>("archive"); // "zip", "html" (an error page with 200), "404"
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<bool>("stored");    // "pelmora.new" holds the archive
    QTest::addColumn<bool>("replaced");  // "pelmora.rcc" is now the server's package
    QTest::addColumn<bool>("ends");

    const QString archivePath = QStringLiteral("/update/versions/pelmora_2.0.zip");
    QTest::newRow("equal versions") << "1.0" << "1.0" << "1.0" << "zip" << QStringList{} << false << true << true;
    QTest::newRow("a new designer") << "1.0" << "2.0" << "1.0" << "zip" << QStringList{archivePath} << true << true
                                    << false;
    QTest::newRow("other case counts as different") << "2.0a" << "2.0A" << "1.0" << "zip"
                                                    << QStringList{"/update/versions/pelmora_2.0A.zip"} << true
                                                    << true << false;
    QTest::newRow("archive missing") << "1.0" << "2.0" << "1.0" << "404" << QStringList{archivePath} << false
                                     << false << false;
    QTest::newRow("error page in place of the archive") << "1.0" << "2.0" << "1.0" << "html"
                                                        << QStringList{archivePath} << false << false << false;
    QTest::newRow("a version that would leave the folder") << "1.0" << "../../x" << "1.0" << "zip" << QStringList{}
                                                           << false << false << true;
    // No local package: no local versions, so both programs are fetched.
    QTest::newRow("no local package") << "NONE" << "2.0" << "1.0" << "zip"
                                      << QStringList{archivePath, "/update/versions/dokari_1.0.zip"} << true << true
                                      << false;
}

void TestDokariSoft::versionsCompared()
{
    QFETCH(QString, localDesigner);
    QFETCH(QString, serverDesigner);
    QFETCH(QString, serverDokari);
    QFETCH(QString, archive);
    QFETCH(QStringList, requests);
    QFETCH(bool, stored);
    QFETCH(bool, replaced);
    QFETCH(bool, ends);

    Session session;
    const QString local = session.programsDir() + QStringLiteral("/pelmora.rcc");
    const QString server = session.programsDir() + QStringLiteral("/pelmoraserv.rcc");
    if (localDesigner != QLatin1String("NONE"))
        QVERIFY(buildPackage(local, versions(localDesigner, QStringLiteral("1.0"))));
    QVERIFY(buildPackage(server, versions(serverDesigner, serverDokari)));
    const QByteArray localBefore = contents(local);

    HttpPeer http;
    if (archive == QLatin1String("zip"))
        http.setDefaultAnswer(HttpPeer::Answer::text(Archive));
    else if (archive == QLatin1String("html"))
        http.setDefaultAnswer(HttpPeer::Answer::text("<html>Not here</html>"));
    else
        http.setDefaultAnswer(HttpPeer::Answer::text("missing", 404));
    QVERIFY2(http.start(), qPrintable(http.errorText()));
    qputenv("PELMORA_SOFTWARE_HOST", http.hostAndPort().toUtf8());

    QVERIFY(parseArguments({QStringLiteral("Dokari"), QStringLiteral("-s")}));
    if (requests.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(!session.ends.isEmpty(), Wait);
    } else {
        QVERIFY(http.waitForRequests(requests.size(), Wait));
        QTest::qWait(300);
    }
    QCOMPARE(session.ends, ends ? QList<int>{0} : QList<int>{});
    QStringList seen;
    for (const HttpPeer::Request &request : http.requests())
        seen.append(request.path);
    QCOMPARE(seen, requests);
    QCOMPARE(contents(session.programsDir() + QStringLiteral("/pelmora.new")), stored ? Archive : QByteArray());
    QCOMPARE(QFile::exists(session.programsDir() + QStringLiteral("/dokari.new")), requests.size() == 2);
    QCOMPARE(contents(local), replaced ? contents(server) : localBefore);
    // A program download is told in the balloon, never with the order's boxes.
    QVERIFY(session.boxes.isEmpty());
}

QTEST_MAIN(TestDokariSoft)
#include "tst_dokarisoft.moc"
