#include "ordertestsupport.h"

#include <dialogs.h>
#include <httppeer.h>
#include <orderpackage.h>
#include <tremalo.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <quazip.h>

#include <algorithm>

using namespace PublishingTest;
using Gui::Tremalo;

namespace {

// The same bytes go into the environment in init and into signedName when a test works out the
// package's expected name, so both sides must use this one constant.
const QByteArray SigningText = "PmXsign-0123456789abcdefghijklmnopqrstuvwxyzABCDEF";
// Customer 12 padded to five digits and order 345 padded to eight, which is what the closing
// address 12_345 must lead to.
const QString Base = QStringLiteral("00012_00000345");

// Every message of the process while it lives, to show that the signing text is never written.
QStringList *capturedMessages = nullptr;
// A message handler is a plain function without an object of its own, so the list and the handler
// it replaces are kept at file level.
QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (capturedMessages)
        capturedMessages->append(text);
    // Passing the message on keeps warnings and test results visible in the normal output.
    if (previousHandler)
        previousHandler(type, context, text);
}

HttpPeer::Answer page(const QByteArray &body)
{
    HttpPeer::Answer answer = HttpPeer::Answer::text("<html><body>" + body + "</body></html>");
    answer.headers << qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8"));
    return answer;
}

// Gives a page that leaves for the path by script after the delay. The path is pasted between
// single quotes in the script, so it must not contain one.
HttpPeer::Answer goTo(const QByteArray &path, int delayMs = 0)
{
    return page("<p>paso</p><script>setTimeout(function(){ location.href='" + path + "'; }, "
                + QByteArray::number(delayMs) + ");</script>");
}

// The paths the service's pages were asked for, in order.
QStringList requestedPaths(const HttpPeer &peer)
{
    QStringList paths;
    for (const HttpPeer::Request &request : peer.requests())
        paths << request.path;
    // A browser may ask for the site icon by itself, which has nothing to do with the order's
    // steps and would upset the exact comparisons.
    paths.removeAll(QStringLiteral("/favicon.ico"));
    return paths;
}

QStringList lines(const QByteArray &bytes)
{
    // Skipping empty parts means the newline at the end of a file does not count as one more line.
    return QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The order run's outside world: an album of 12 pages, a stand-in Dokari that records its
// arguments, the print export writing three small files into tmp.
struct Order
{
    // The 12 pages become num_pag=24 in the address of the order page, two for each page of the
    // album.
    OrderAlbum album{12};
    QStringList calls;
    bool saves = true;
    int exportedFiles = 3;
    QString dokariArgs() const { return album.programs() + QStringLiteral("/dokari-args.txt"); }
    QString dokariLog() const { return album.programs() + QStringLiteral("/Dokari.log"); }

    Order()
    {
        // The provider number here is what openOrder must put into the address as id_provider=7.
        writeFile(album.programs() + QStringLiteral("/config.cfg"),
                  "<config><providers provider=\"7\"/></config>\n");
        // The log starts with a line of its own, so a test can tell appending from overwriting,
        // and see that a run that was stopped wrote nothing.
        writeFile(dokariLog(), "earlier run\n");
        album.window.resize(200, 200);
        album.window.show();
    }

    void installDokari()
    {
        const QString path = album.programs() + QStringLiteral("/Dokari");
        // The script writes one argument to a line, so "-f" and the package make two lines. It
        // names its output without a folder while dokariArgs looks in the programs' folder, so the
        // tests also depend on Dokari being started with that folder as its working folder.
        writeFile(path, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> dokari-args.txt; done\n"
                        "echo Conectando...\n");
        // A newly written file normally has no right to be executed, and without it the start
        // would fail.
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    }

    // realExport: the print set comes from the PDF export itself.
    Tremalo::Options options(bool testMode = false, bool realExport = false)
    {
        // The callbacks capture this, so the Order must outlive a dialog that holds them. The
        // tests declare the Order first for that reason: it is destroyed last.
        Tremalo::Options options;
        options.testMode = testMode;
        options.saveAlbum = [this] {
            calls << QStringLiteral("save");
            return saves;
        };
        options.openPreview = [this] { calls << QStringLiteral("preview"); };
        options.exporter = [this](Gui::MainWindowInterface *window, const QString &baseName, int customer,
                                  int order) {
            calls << QStringLiteral("export %1 %2 %3").arg(baseName).arg(customer).arg(order);
            // A wrong window, or a main window still visible during the export, adds an entry that
            // no expected list contains, so the comparison of the calls fails.
            if (window != &this->album.window || this->album.window.isVisible())
                calls << QStringLiteral("export saw the main window");
            // The list is shortened after the set was written, so with exportedFiles at 2 the
            // export reports two names and with 0 it reports none.
            return writePrintSet(this->album.tmp(), baseName).mid(0, exportedFiles);
        };
        if (realExport)
            options.exporter = nullptr;
        return options;
    }

    // A dialog on a web base; by default one that nothing answers, which refused navigations
    // never reach.
    std::unique_ptr<Tremalo> dialog(const QString &host = QStringLiteral("127.0.0.1:9"))
    {
        // The 1, 24 and 7 return in the completed address as id_producto, num_pag and id_provider.
        auto dialog = std::make_unique<Tremalo>(&album.window, 1, 24, 7, QDir(album.programs()));
        Tremalo::Options given = options();
        dialog->setMainWindow(&album.window);
        dialog->setBaseUrl(QUrl(QStringLiteral("http://%1/public").arg(host)));
        dialog->setSaveAlbum(given.saveAlbum);
        dialog->setExporter(given.exporter);
        // The dialog is shown and not executed, so the test keeps control and lets events run in
        // its own waits.
        dialog->show();
        return dialog;
    }
};

} // namespace

// Tests that need the whole path, with the warnings and the environment, go through openOrder. The
// others make the dialog directly with Order::dialog and load an address into its web view.
class TestTremalo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void formAndParameters();
    void realDialogAgainstTheServicePages_data();
    void realDialogAgainstTheServicePages();
    void sameDocumentAddressChanges_data();
    void sameDocumentAddressChanges();
    void closingAddressesWithoutAnOrder_data();
    void closingAddressesWithoutAnOrder();
    void handOverToDokari_data();
    void handOverToDokari();
    void packingFailures_data();
    void packingFailures();
    void dokariThatDoesNotStartIsReported();
    void previousDialogIsDeleted();
    void orderStopsBeforeTheDialog_data();
    void orderStopsBeforeTheDialog();
    // Qt Test runs the slots in the order of their declaration, so this one must stay last to see
    // the messages of all the others.
    void signingTextIsNeverWritten();

private:
    // Grows over the whole run. A test that looks for its own messages remembers the size first
    // and reads only from there on.
    QStringList m_messages;
};

void TestTremalo::initTestCase()
{
    capturedMessages = &m_messages;
    previousHandler = qInstallMessageHandler(captureMessage);
}

void TestTremalo::cleanupTestCase()
{
    // The handler goes back before the pointer is cleared, and the pointer must not outlive this
    // object, which owns the list.
    qInstallMessageHandler(previousHandler);
    capturedMessages = nullptr;
}

void TestTremalo::init()
{
    // Runs before each data row, so a row that spoils the signing text does not affect the next
    // one.
    qputenv("PELMORA_PACKAGE_SIGNING_TEXT", SigningText);
}

void TestTremalo::cleanup()
{
    // The hosts are cleared as well, since a host left over from one test would decide where
    // openOrder goes in another.
    Gui::Dialogs::resetHooks();
    qunsetenv("PELMORA_PACKAGE_SIGNING_TEXT");
    qunsetenv("PELMORA_WEB_HOST");
    qunsetenv("PELMORA_WEB_TEST_HOST");
}

void TestTremalo::formAndParameters()
{
    Order order;
    std::unique_ptr<Tremalo> dialog = order.dialog();
    QCOMPARE(dialog->objectName(), QStringLiteral("tremalo"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Realizar Pedido"));
    QCOMPARE(dialog->size(), QSize(560, 600));
    QCOMPARE(dialog->parentWidget(), &order.album.window);
    QCOMPARE(dialog->webView()->objectName(), QStringLiteral("webView"));
    QVERIFY(dialog->styleSheet().contains(QStringLiteral("rgb(50, 50, 50)")));
}

void TestTremalo::realDialogAgainstTheServicePages_data()
{
    // Between them the two rows cover both host variables, both sources of the print set and both
    // ways of reaching the closing address: a real navigation, and a change of address without
    // loading a page.
    QTest::addColumn<bool>("testMode");
    QTest::addColumn<bool>("realExport");
    QTest::addColumn<QByteArray>("toClose");
    QTest::newRow("production web host, the PDF export")
        << false << true << QByteArray("location.href='/public/close/12_345'");
    QTest::newRow("test web host, the address pushed by the page with a last slash")
        << true << false << QByteArray("history.pushState({}, '', '/public/close/12_345/')");
}

void TestTremalo::realDialogAgainstTheServicePages()
{
    QFETCH(bool, testMode);
    QFETCH(bool, realExport);
    QFETCH(QByteArray, toClose);
    Order order;
    order.installDokari();
    HttpPeer peer;
    // This address is answered twice, with a different page each time. The first sends the view to
    // the bare order page, which must be completed to this same address again; the second goes on
    // to the payment page.
    const QString completed = QStringLiteral("/public/pedido/?id_producto=1&num_pag=24&id_provider=7");
    // The completed order page, whose "start again" goes to the bare order page (completed
    // once more), a page with a closing address in a frame (not the order's), then the
    // service's closing address.
    peer.setAnswers(completed, {goTo("/public/pedido/"), goTo("/public/pedido/pago/")});
    // The half second gives the frame time to ask for its own closing address before the page
    // moves on. That request is checked below, and a dialog that took 99_1 for the order would
    // pack the wrong numbers.
    peer.setAnswer(QStringLiteral("/public/pedido/pago/"),
                   page("<iframe src='/public/close/99_1'></iframe>"
                        "<script>setTimeout(function(){ " + toClose + "; }, 500);</script>"));
    peer.setAnswer(QStringLiteral("/public/close/99_1"), page("frame"));
    peer.setDefaultAnswer(page("unexpected"));
    QVERIFY2(peer.start(), qPrintable(peer.errorText()));
    // The other variable gets a host name that can never resolve, so reading the wrong one cannot
    // reach the peer by accident.
    qputenv(testMode ? "PELMORA_WEB_TEST_HOST" : "PELMORA_WEB_HOST", peer.hostAndPort().toLatin1());
    qputenv(testMode ? "PELMORA_WEB_HOST" : "PELMORA_WEB_TEST_HOST", "unused.invalid");

    const QString folderBefore = QDir::currentPath();
    Gui::Dialogs::setExecHook([](QDialog *dialog) {
        QTimer::singleShot(60000, dialog, [dialog] { dialog->reject(); }); // bound
        return dialog->exec();
    });
    // Returns only when the dialog has ended, either by itself at the closing address or by the
    // bound of 60 seconds. What follows therefore looks at a finished order.
    QPointer<Tremalo> dialog = Tremalo::openOrder(&order.album.window, order.options(testMode, realExport));
    QVERIFY(dialog);

    QStringList paths = requestedPaths(peer);
    QCOMPARE(paths.first(), completed);
    QVERIFY2(paths.contains(QStringLiteral("/public/close/99_1")), qPrintable(paths.join(QLatin1Char(' '))));
    // The frame's request was checked above and is taken out, which leaves the order's own steps
    // for an exact comparison.
    paths.removeAll(QStringLiteral("/public/close/99_1"));
    // The bare order page never went out, and was completed each time; the closing address
    // never went out. Each address was acted on once.
    QCOMPARE(paths, (QStringList{completed, completed, QStringLiteral("/public/pedido/pago/")}));

    const QString package = order.album.tmp() + QLatin1Char('/')
                            + Gui::OrderPackage::signedName(Base, QString::fromLatin1(SigningText));
    // The package is the only entry left in tmp, so the exported PDFs and the signature file must
    // be gone after packing.
    QCOMPARE(entriesOf(order.album.tmp()), QStringList{QFileInfo(package).fileName()});
    QStringList calls = {QStringLiteral("save")};
    if (!realExport)
        calls << QStringLiteral("export 00012_00000345 12 345");
    QCOMPARE(order.calls, calls);
    QuaZip zip(package);
    QVERIFY(zip.open(QuaZip::mdUnzip));
    QCOMPARE(zip.getFileNameList(), (QStringList{Base + QStringLiteral("_album.pdf"), Base + QStringLiteral("_cover.pdf"),
                                                 Base + QStringLiteral("_thumb.pdf"), QStringLiteral("sign")}));
    // Dokari runs as a process of its own, so its file may appear after openOrder has returned.
    QVERIFY(QTest::qWaitFor([&] { return lines(readFile(order.dokariArgs())).size() == 2; }, 15000));
    QCOMPARE(lines(readFile(order.dokariArgs())), (QStringList{QStringLiteral("-f"), QDir::toNativeSeparators(package)}));
    QCOMPARE(dialog->handedPackagePath(), QDir::toNativeSeparators(package));
    // Dokari took over: the designer is told to end, without a word to the user.
    QCOMPARE(order.album.window.count(QStringLiteral("endAfterHandOver")), 1);
    QVERIFY(order.album.window.messages.isEmpty());
    // Packing and starting Dokari must leave the working folder of this process as it was.
    QCOMPARE(QDir::currentPath(), folderBefore);
}

void TestTremalo::sameDocumentAddressChanges_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("completes");
    // None of these scripts loads a new page, so the dialog has to notice the change of the
    // address itself and not just requests for navigation.
    QTest::newRow("a fragment with finish") << QByteArray("location.hash = 'finish'") << true << false;
    QTest::newRow("the cancel address pushed")
        << QByteArray("history.pushState({}, '', '/public/close/cancel/')") << true << false;
    QTest::newRow("the bare order page pushed")
        << QByteArray("history.pushState({}, '', '/public/pedido/')") << false << true;
}

void TestTremalo::sameDocumentAddressChanges()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, closes);
    QFETCH(bool, completes);
    Order order;
    order.installDokari();
    HttpPeer peer;
    const QString completed = QStringLiteral("/public/pedido/?id_producto=1&num_pag=24&id_provider=7");
    peer.setAnswer(QStringLiteral("/public/pedido/pago/"),
                   page("<script>setTimeout(function(){ " + script + "; }, 200);</script>"));
    peer.setAnswer(completed, page("completed"));
    peer.setDefaultAnswer(page("unexpected"));
    QVERIFY2(peer.start(), qPrintable(peer.errorText()));
    std::unique_ptr<Tremalo> dialog = order.dialog(peer.hostAndPort());
    dialog->webView()->load(QUrl(QStringLiteral("http://%1/public/pedido/pago/").arg(peer.hostAndPort())));
    if (closes) {
        QVERIFY(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 15000));
    } else {
        // The script first pushes the path without a query. Waiting for the path alone would
        // succeed at that moment, so the query shows that the completed address has been reached.
        QVERIFY(QTest::qWaitFor([&] { return dialog->webView()->url().path() == QLatin1String("/public/pedido/")
                                             && dialog->webView()->url().hasQuery(); },
                                15000));
    }
    // Leaves time for a request or a call that should not happen, such as completing the address a
    // second time.
    QTest::qWait(200);
    QStringList expected = {QStringLiteral("/public/pedido/pago/")};
    if (completes)
        expected << completed;
    QCOMPARE(requestedPaths(peer), expected);
    QCOMPARE(dialog->isVisible(), !closes);
    QVERIFY(order.calls.isEmpty());
    QVERIFY(order.album.window.messages.isEmpty());
}

void TestTremalo::closingAddressesWithoutAnOrder_data()
{
    // An order is closed by two numbers joined with one underscore, such as 12_345. The last four
    // rows break that form in different ways, while cancel and finish are ordinary ends that need
    // no message.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("told");
    QTest::newRow("cancel") << "/public/close/cancel/" << false;
    QTest::newRow("finish") << "/public/pedido/finish/" << false;
    // The service believes an order exists: the user hears that none was made.
    QTest::newRow("customer not a number") << "/public/close/abc_345" << true;
    QTest::newRow("one number") << "/public/close/345" << true;
    QTest::newRow("three parts") << "/public/close/1_2_3" << true;
    QTest::newRow("nothing after close") << "/public/close/" << true;
}

void TestTremalo::closingAddressesWithoutAnOrder()
{
    QFETCH(QString, path);
    QFETCH(bool, told);
    Order order;
    // Dokari is installed although it must not run. Its missing arguments file then shows that it
    // was never started, and not merely that it could not be.
    order.installDokari();
    std::unique_ptr<Tremalo> dialog = order.dialog();
    const QString address = QStringLiteral("http://127.0.0.1:9") + path;
    // Marks where this row's messages begin, so an address logged by an earlier row cannot satisfy
    // the check.
    const qsizetype logged = m_messages.size();
    dialog->webView()->load(QUrl(address));
    QVERIFY(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 15000));
    QTest::qWait(50);
    if (told) {
        QCOMPARE(order.album.window.messages.size(), 1);
        QCOMPARE(order.album.window.messages.first().first, QStringLiteral("Realizar Pedido"));
        const QString text = order.album.window.messages.first().second;
        QVERIFY2(text.startsWith(QStringLiteral("No se ha podido realizar su pedido")), qPrintable(text));
        const QStringList lines = m_messages.mid(logged);
        // The log must hold the full address, so that an order the service believes in can be
        // traced.
        QVERIFY2(std::any_of(lines.begin(), lines.end(), [&](const QString &line) { return line.endsWith(address); }),
                 qPrintable(lines.join(QLatin1Char('\n'))));
    } else {
        QVERIFY(order.album.window.messages.isEmpty());
    }
    QVERIFY(order.album.window.isVisible());
    QVERIFY(order.calls.isEmpty());
    QVERIFY(entriesOf(order.album.tmp()).isEmpty());
    QVERIFY(!QFile::exists(order.dokariArgs()));
    QCOMPARE(order.album.window.count(QStringLiteral("endAfterHandOver")), 0);
}

void TestTremalo::handOverToDokari_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("close 12_345") << "/public/close/12_345";
    QTest::newRow("with a last slash") << "/public/close/12_345/";
}

void TestTremalo::handOverToDokari()
{
    QFETCH(QString, path);
    Order order;
    order.installDokari();
    std::unique_ptr<Tremalo> dialog = order.dialog();
    dialog->webView()->load(QUrl(QStringLiteral("http://127.0.0.1:9") + path));
    QVERIFY(QTest::qWaitFor([&] { return lines(readFile(order.dokariArgs())).size() == 2; }, 15000));
    // Packing ran after the navigation request returned, with the windows hidden, and the
    // designer ends once Dokari has started.
    QCOMPARE(order.calls, (QStringList{QStringLiteral("save"), QStringLiteral("export 00012_00000345 12 345")}));
    // The list holds just this one call, so the window was told to end once and no other recorded
    // call was made.
    QCOMPARE(order.album.window.calls, QStringList{QStringLiteral("endAfterHandOver")});
    QVERIFY(order.album.window.messages.isEmpty());
    const QString args = lines(readFile(order.dokariArgs())).last();
    QVERIFY(args.endsWith(Gui::OrderPackage::signedName(Base, QString::fromLatin1(SigningText))));
    QVERIFY(QFileInfo::exists(QDir::fromNativeSeparators(args)));
    // Dokari's output is appended to its log in the programs' folder.
    QVERIFY(QTest::qWaitFor([&] { return readFile(order.dokariLog()) == "earlier run\nConectando...\n"; }, 15000));
    // The signature belongs inside the package only and must not stay behind as a file of its own.
    QVERIFY(!QFile::exists(order.album.tmp() + QStringLiteral("/sign")));
}

void TestTremalo::packingFailures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("calls");
    // The calls show how far the order got. Faults of the signing text stop after saving, so the
    // text must be checked before the export starts; the other faults, apart from a failed save,
    // show only once the export has run.
    const QStringList saveOnly = {QStringLiteral("save")};
    const QStringList exported = {QStringLiteral("save"), QStringLiteral("export 00012_00000345 12 345")};
    QTest::newRow("album not saved") << "save" << saveOnly;
    QTest::newRow("export writes nothing") << "export" << exported;
    QTest::newRow("export writes two files") << "two" << exported;
    QTest::newRow("no signing text") << "text" << saveOnly;
    QTest::newRow("signing text with a stray blank") << "blank" << saveOnly;
    QTest::newRow("short signing text") << "short" << saveOnly;
    QTest::newRow("package's name taken by a folder") << "package" << exported;
}

void TestTremalo::packingFailures()
{
    QFETCH(QString, fault);
    Order order;
    order.installDokari();
    if (fault == QLatin1String("save"))
        order.saves = false;
    if (fault == QLatin1String("export"))
        order.exportedFiles = 0;
    if (fault == QLatin1String("two"))
        order.exportedFiles = 2;
    if (fault == QLatin1String("text"))
        qputenv("PELMORA_PACKAGE_SIGNING_TEXT", QByteArray());
    // The added blank must be refused and not trimmed away, since a signature made with other
    // bytes would not match.
    if (fault == QLatin1String("blank"))
        qputenv("PELMORA_PACKAGE_SIGNING_TEXT", SigningText + ' ');
    if (fault == QLatin1String("short"))
        qputenv("PELMORA_PACKAGE_SIGNING_TEXT", SigningText.left(20));
    const qsizetype logged = m_messages.size();
    const QString blocking = order.album.tmp() + QLatin1Char('/')
                             + Gui::OrderPackage::signedName(Base, QString::fromLatin1(SigningText));
    // A folder stands where the package should be written. The folder inside it keeps it from
    // being empty, so it cannot be removed as an empty folder either.
    if (fault == QLatin1String("package"))
        QVERIFY(QDir().mkpath(blocking + QStringLiteral("/inside")));
    std::unique_ptr<Tremalo> dialog = order.dialog();
    dialog->webView()->load(QUrl(QStringLiteral("http://127.0.0.1:9/public/close/12_345")));
    // The message to the user is the last thing common to all these faults, so it is what the test
    // waits for.
    QVERIFY(QTest::qWaitFor([&] { return !order.album.window.messages.isEmpty(); }, 15000));

    QTEST(order.calls, "calls");
    QCOMPARE(order.album.window.messages.size(), 1);
    QCOMPARE(order.album.window.messages.first().first, QStringLiteral("Realizar Pedido"));
    // The main window is back, nothing of the packing is left and Dokari was not started.
    QVERIFY(order.album.window.isVisible());
    QVERIFY(!dialog->isVisible());
    QStringList left = entriesOf(order.album.tmp());
    left.removeAll(QFileInfo(blocking).fileName());
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
    // Gives a Dokari that was started by mistake time to write its arguments before their absence
    // is checked.
    QTest::qWait(100);
    QVERIFY(!QFile::exists(order.dokariArgs()));
    QCOMPARE(readFile(order.dokariLog()), QByteArray("earlier run\n"));
    QCOMPARE(order.album.window.count(QStringLiteral("endAfterHandOver")), 0);
    if (fault == QLatin1String("text") || fault == QLatin1String("blank") || fault == QLatin1String("short")) {
        // The log says why, without the text (no message of this test holds it).
        const QStringList lines = m_messages.mid(logged);
        QVERIFY2(std::any_of(lines.begin(), lines.end(),
                             [](const QString &line) { return line.contains(QStringLiteral("texto de firma")); }),
                 qPrintable(lines.join(QLatin1Char('\n'))));
    }
}

void TestTremalo::dokariThatDoesNotStartIsReported()
{
    Order order; // no Dokari in the programs' folder
    std::unique_ptr<Tremalo> dialog = order.dialog();
    dialog->webView()->load(QUrl(QStringLiteral("http://127.0.0.1:9/public/close/12_345")));
    QVERIFY(QTest::qWaitFor([&] { return !order.album.window.messages.isEmpty(); }, 15000));
    QCOMPARE(order.album.window.messages.size(), 1);
    QVERIFY(order.album.window.messages.first().second.contains(QStringLiteral("Dokari")));
    // The package waits in tmp for the pending-order check; both windows are back.
    QCOMPARE(entriesOf(order.album.tmp()),
             QStringList{Gui::OrderPackage::signedName(Base, QString::fromLatin1(SigningText))});
    QVERIFY(order.album.window.isVisible());
    // Unlike a packing failure, which leaves the dialog hidden, a failed start brings it back,
    // because the package has already been made.
    QVERIFY(dialog->isVisible());
    QCOMPARE(order.album.window.count(QStringLiteral("endAfterHandOver")), 0);
}

void TestTremalo::previousDialogIsDeleted()
{
    Order order;
    qputenv("PELMORA_WEB_HOST", "127.0.0.1:9");
    // The hook answers without running the dialog, so openOrder returns at once and the first
    // dialog stays alive until the second order.
    Gui::Dialogs::setExecHook([](QDialog *) { return int(QDialog::Rejected); });
    QPointer<Tremalo> first = Tremalo::openOrder(&order.album.window, order.options());
    QVERIFY(first);
    QPointer<Tremalo> second = Tremalo::openOrder(&order.album.window, order.options());
    QVERIFY(second);
    // A QPointer becomes null when its object is deleted, so this shows that the second call
    // deleted the first dialog and did not just hide it.
    QVERIFY(!first);
    QCOMPARE(order.album.window.findChildren<Tremalo *>().size(), 1);
    // The bare order page is completed with 12 pages x 2 and the provider of config.cfg.
    const QString completed = QStringLiteral("http://127.0.0.1:9/public/pedido/?id_producto=1&num_pag=24&id_provider=7");
    QVERIFY(QTest::qWaitFor([&] { return second->webView()->url().toString() == completed; }, 15000));
}

void TestTremalo::orderStopsBeforeTheDialog_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("webHost");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("messages");
    QTest::newRow("Vista preeliminar") << int(QMessageBox::Retry) << QByteArray("127.0.0.1:9")
                                       << QStringList{QStringLiteral("preview")} << 0;
    QTest::newRow("Cancelar") << int(QMessageBox::Cancel) << QByteArray("127.0.0.1:9") << QStringList() << 0;
    // Answering Yes gets past the warnings, so here it is the empty host that stops the order,
    // with one message to the user.
    QTest::newRow("no web host in the deployment") << int(QMessageBox::Yes) << QByteArray() << QStringList() << 1;
}

void TestTremalo::orderStopsBeforeTheDialog()
{
    QFETCH(int, answer);
    QFETCH(QByteArray, webHost);
    Order order;
    qputenv("PELMORA_WEB_HOST", webHost);
    // Without something to warn about the warnings box would not appear, and the row's answer
    // would never be asked for.
    order.album.addPictureBox(order.album.page(0), 100, 100, 50, 50); // an empty picture box
    Gui::Dialogs::setExecHook([&](QDialog *dialog) {
        // The hook serves the warnings box and the order dialog alike. Noting the latter makes the
        // comparison of the calls fail if the order dialog opens after all.
        if (qobject_cast<Tremalo *>(dialog))
            order.calls << QStringLiteral("order dialog");
        return answer;
    });
    QVERIFY(!Tremalo::openOrder(&order.album.window, order.options()));
    QTEST(order.calls, "calls");
    // QTEST needs the same type as the column, which is int, while size gives a qsizetype.
    QTEST(int(order.album.window.messages.size()), "messages");
    QVERIFY(order.album.window.findChildren<Tremalo *>().isEmpty());
}

void TestTremalo::signingTextIsNeverWritten()
{
    // Every test before this one ran with the signing text set.
    for (const QString &message : qAsConst(m_messages))
        QVERIFY2(!message.contains(QString::fromLatin1(SigningText)), qPrintable(message));
    // An empty list would pass the loop without checking a thing, for example if the handler had
    // never been installed.
    QVERIFY(!m_messages.isEmpty());
}

QTEST_MAIN(TestTremalo)
#include "tst_tremalo.moc"
