/*
 * Checks which help page HelpDialog opens and what that does to the list of unseen tips in
 * config.cfg. Each test writes a config.cfg into a temporary folder, opens the dialog with a
 * request number and compares the page shown and the bytes left in the file. A request from 1 up
 * asks for that tip and yields no window if its entry is gone, while 0 stands for the help tab,
 * which opens a page in each case tested.
 */
#include "helpdialog.h"
#include "ui_ayudausuario.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include "catalogfixture.h"

using namespace CatalogFixture;

namespace {

// Builds one line per tip. The blank in front and the newline behind matter, because files are
// compared byte by byte: striking an entry removes the element alone and leaves " \n" in its
// place.
QByteArray modals(const QList<int> &tips)
{
    QByteArray xml;
    for (int t : tips)
        xml += " <modal>" + QByteArray::number(t) + "</modal>\n";
    return xml;
}

} // namespace

class TstHelpDialog : public QObject
{
    Q_OBJECT

private slots:
    void requests_data();
    void requests();
    void repeatedRequests();
    void paging();
    void freedWhenClosed();
};

// Each row gives the file before, the request, the page expected and the file after. Rows whose
// file stays the same repeat the first content as the last column.
void TstHelpDialog::requests_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no config.cfg at all
    QTest::addColumn<int>("request");
    QTest::addColumn<int>("page");            // 0: no window
    QTest::addColumn<QByteArray>("after");

    const QByteArray all = config(modals({1, 2, 3, 4, 5, 6, 7}));
    // Tip 1 is listed, so page 1 opens and its element goes; the line it stood on remains as " \n"
    // before entries 2 to 7.
    QTest::newRow("new album, tip 1") << all << 1 << 1 << config(" \n" + modals({2, 3, 4, 5, 6, 7}));
    QTest::newRow("compose mode, tip 3 gone") << config(modals({1, 2})) << 3 << 0 << config(modals({1, 2}));
    // Request 0 takes the first entry in the file: 3 is shown and struck, 5 waits for the next
    // time.
    QTest::newRow("help tab: first left") << config(modals({3, 5})) << 0 << 3 << config(" \n" + modals({5}));
    QTest::newRow("help tab: none left") << config("") << 0 << 1 << config("");
    // Only the first entry counts for the help tab. As 9 is no page of the seven, page 1 opens and
    // nothing is struck, although a usable 2 follows.
    QTest::newRow("help tab: first entry 9 stays") << config(modals({9, 2})) << 0 << 1 << config(modals({9, 2}));
    // A numbered request looks for the exact element text, so blanks around the 3 hide it. The
    // help tab in the next row reads the number instead, and so accepts " 4" and strikes the
    // element with its blank.
    QTest::newRow("entry in another form is not found") << config(" <modal> 3 </modal>\n") << 3 << 0
                                                        << config(" <modal> 3 </modal>\n");
    QTest::newRow("help tab: entry with a blank, struck as it stands") << config(" <modal> 4</modal>\n") << 0 << 4
                                                                       << config(" \n");
    QTest::newRow("last element before the root's end")
        << QByteArray("<config><modal>2</modal></config>") << 2 << 2 << QByteArray("<config></config>");
    QTest::newRow("no config.cfg, numbered") << QByteArray() << 2 << 0 << QByteArray();
    QTest::newRow("no config.cfg, help tab") << QByteArray() << 0 << 1 << QByteArray();
    // The root element is never closed. The help tab still opens page 1, but tip 2 is neither
    // shown nor struck.
    QTest::newRow("malformed, help tab") << QByteArray("<config><modal>2</modal>") << 0 << 1
                                         << QByteArray("<config><modal>2</modal>");
}

// A tip opens only while its entry is listed and strikes exactly that entry; nothing else of the
// file changes, and a file is never written when nothing was struck.
void TstHelpDialog::requests()
{
    QFETCH(QByteArray, content);
    QFETCH(int, request);
    QFETCH(int, page);
    QFETCH(QByteArray, after);
    QTemporaryDir programs;
    const QString cfg = programs.filePath("config.cfg");
    // Empty content means that no file is written, which sets up the rows without a config.cfg.
    if (!content.isEmpty())
        QVERIFY(writeFile(cfg, content));
    QWidget window;

    // The dialog is a child of window and is destroyed with it at the end of the row. Where page
    // is 0, open must return null.
    QPointer<Gui::HelpDialog> dialog = Gui::HelpDialog::open(&window, programs.path(), request);
    QCOMPARE(!dialog.isNull(), page != 0);
    if (dialog) {
        QCOMPARE(dialog->currentPage(), page);
        QCOMPARE(dialog->form()->paginas->text(), QString::number(page) + " de 7");
        QVERIFY(dialog->form()->frame->styleSheet().contains(QStringLiteral("helpModal0%1.png").arg(page)));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->parentWidget(), &window);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Manual del usuario"));
    }
    // A missing config.cfg must not be created by the request.
    QCOMPARE(QFileInfo::exists(cfg), !content.isEmpty());
    QCOMPARE(readFile(cfg), after);
}

// The edge of the album road: the first album strikes tip 1, the second shows nothing.
void TstHelpDialog::repeatedRequests()
{
    QTemporaryDir programs;
    const QString cfg = programs.filePath("config.cfg");
    QVERIFY(writeFile(cfg, config(modals({1, 2, 3, 4, 5, 6, 7}))));
    QWidget window;
    QVERIFY(Gui::HelpDialog::open(&window, programs.path(), 1));
    const QByteArray once = readFile(cfg);
    QVERIFY(!once.contains("<modal>1</modal>"));
    QVERIFY(!Gui::HelpDialog::open(&window, programs.path(), 1));
    QCOMPARE(readFile(cfg), once);
    // Tips 3 and 5, then nothing left: the help tab walks them in order.
    QVERIFY(writeFile(cfg, config(modals({3, 5}))));
    // Each call strikes what it shows, so the same request gives 3, then 5, then page 1 once the
    // list is empty. Two blank lines are left where the entries stood.
    QCOMPARE(Gui::HelpDialog::open(&window, programs.path(), 0)->currentPage(), 3);
    QCOMPARE(Gui::HelpDialog::open(&window, programs.path(), 0)->currentPage(), 5);
    QCOMPARE(Gui::HelpDialog::open(&window, programs.path(), 0)->currentPage(), 1);
    QCOMPARE(readFile(cfg), config(" \n \n"));
}

// The buttons move through all seven pages and stop at the ends; paging strikes nothing.
void TstHelpDialog::paging()
{
    QTemporaryDir programs;
    const QString cfg = programs.filePath("config.cfg");
    QVERIFY(writeFile(cfg, config(modals({1, 3}))));
    QWidget window;
    Gui::HelpDialog *dialog = Gui::HelpDialog::open(&window, programs.path(), 1);
    QVERIFY(dialog);
    QVERIFY(!dialog->form()->anteriorConsejo->isEnabled());
    QVERIFY(dialog->form()->siguienteConsejo->isEnabled());
    // Called directly because a click on a disabled button does nothing; the method itself has to
    // stop at page 1. The call to next on page 7 below checks the other end.
    dialog->previous();
    QCOMPARE(dialog->currentPage(), 1);
    for (int expected = 2; expected <= 7; ++expected) {
        dialog->form()->siguienteConsejo->click();
        QCOMPARE(dialog->currentPage(), expected);
        QCOMPARE(dialog->form()->paginas->text(), QString::number(expected) + " de 7");
        QVERIFY(dialog->form()->anteriorConsejo->isEnabled());
    }
    QVERIFY(!dialog->form()->siguienteConsejo->isEnabled());
    dialog->next();
    QCOMPARE(dialog->currentPage(), 7);
    dialog->form()->anteriorConsejo->click();
    QCOMPARE(dialog->currentPage(), 6);
    QVERIFY(dialog->form()->siguienteConsejo->isEnabled());
    // Page 3 was seen while paging, but its entry stays for the compose-mode tip.
    QCOMPARE(readFile(cfg), config(" \n <modal>3</modal>\n"));
    // Opening tip 3 by number works only while its entry is listed, so this confirms that paging
    // past it did not use it up.
    QCOMPARE(Gui::HelpDialog::open(&window, programs.path(), 3)->currentPage(), 3);
}

// A closed tip window does not pile up under the main window.
void TstHelpDialog::freedWhenClosed()
{
    QTemporaryDir programs;
    QVERIFY(writeFile(programs.filePath("config.cfg"), config(modals({2}))));
    QWidget window;
    QPointer<Gui::HelpDialog> dialog = Gui::HelpDialog::open(&window, programs.path(), 2);
    QVERIFY(dialog);
    QVERIFY(dialog->close());
    // The deletion may come only after close returns, so the check keeps the event loop running
    // until the guarded pointer turns null, for five seconds at most.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 5000);
    QVERIFY(window.findChildren<Gui::HelpDialog *>().isEmpty());
}

QTEST_MAIN(TstHelpDialog)
#include "tst_helpdialog.moc"
