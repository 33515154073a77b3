/*
 * Exercises the new-album wizard by building it on a temporary programs folder and reading back
 * its form, settings and signals. The usual path is to write styles, "config.cfg" or
 * "current.version" into that folder, construct the dialog, drive its widgets or slots, then
 * compare. The files must be in place before the constructor runs, since the styles, tip, version
 * and compatibility warning are already settled when it returns. Message boxes and program ends go
 * through replaceable hooks, so a test can answer a warning or record an exit code and carry on.
 */
#include "dialogs.h"
#include "mainwindow.h"
#include "newalbumdialog.h"
#include "ui_dialognewalbum.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "catalogfixture.h"

using namespace CatalogFixture;

namespace {

// Returns the entries in display order, so a comparison checks the sorting as well as the content.
QStringList items(const QComboBox *combo)
{
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

// The wizard's ends are the process's ends: a test records them instead, while it lives.
struct ExitRecorder
{
    // Declared before "ends", so the list exists before the handler that appends to it and is
    // destroyed after it.
    QList<int> codes;
    // The handler captures "this", so a recorder has to stay where it was built. Create it before
    // the dialog whose exits it should catch.
    const Gui::MainWindow::ScopedEnds ends{{}, [this](int code) { codes << code; }};
};

} // namespace

// QtTest runs the private slots by name and calls a "_data" slot to fill the rows of its namesake.
// Rename such a pair together, or the QFETCH calls find no data.
class TstNewAlbumDialog : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and each data row, also when one fails. The exec hook in
    // compatibilityWarning captures locals by reference, so it must not outlive that row.
    void cleanup() { Gui::Dialogs::resetHooks(); }
    void construction();
    void listing_data();
    void listing();
    void styleNotInstalled();
    void unreadableStyleChangesNothing();
    void pageCounts_data();
    void pageCounts();
    void countsOutOfRangeLeaveTheStyleOut_data();
    void countsOutOfRangeLeaveTheStyleOut();
    void prices();
    void tips_data();
    void tips();
    void tipPaging();
    void version_data();
    void version();
    void header();
    void closing();
    void compatibilityWarning_data();
    void compatibilityWarning();
};

// Born on the type "albums" with its first style chosen, the product bar hidden.
void TstNewAlbumDialog::construction()
{
    // Declared before the dialog here and in the other tests: locals are destroyed in reverse
    // order, so the folder is removed only after the dialog is gone.
    QTemporaryDir programs;
    addStyle(programs.path(), "Boda", true, 20, 40, 10);
    QVERIFY(writeFile(programs.filePath("config.cfg"), config(previewEntries({"boda"}))));
    // The parent has to be declared before the dialog. In the opposite order the window's
    // destructor would delete a child that lives on the stack.
    QWidget window;
    Gui::NewAlbumDialog dialog(&window, programs.path());
    QCOMPARE(dialog.type(), QStringLiteral("albums"));
    QVERIFY(dialog.form()->btnAlbum->isChecked());
    QVERIFY(!dialog.form()->btnLienzo->isChecked());
    // The dialog is never shown here, so isVisible would be false for every widget. isHidden tells
    // whether the widget itself was hidden.
    QVERIFY(dialog.form()->frmProducts->isHidden());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Nuevo Proyecto"));
    QCOMPARE(dialog.parentWidget(), &window);
    QVERIFY(!dialog.isClosable());
    QCOMPARE(dialog.form()->cmbTipo->currentText(), QStringLiteral("Boda"));
    QCOMPARE(dialog.form()->styleDes->text(), QStringLiteral("Un estilo"));
    // From 20 to 40 in steps of 10. The first count is the chosen one, and the text allows three
    // pictures a page: 20 * 3 = 60.
    QCOMPARE(items(dialog.form()->cmbPags), (QStringList{"20", "30", "40"}));
    QCOMPARE(dialog.form()->pageDes->text(), QStringLiteral("Podrás colocar hasta 60 imágenes."));
    QVERIFY(dialog.form()->btnOk->isEnabled());
    QVERIFY(!dialog.form()->imagenes->icon().isNull());
    // Index 2 is 40 pages, so the text has to follow the choice to 40 * 3 = 120.
    dialog.form()->cmbPags->setCurrentIndex(2);
    QCOMPARE(dialog.form()->pageDes->text(), QStringLiteral("Podrás colocar hasta 120 imágenes."));
    // selectTemplate is a slot nothing uses: it changes nothing.
    dialog.selectTemplate(nullptr);
    QCOMPARE(dialog.form()->cmbTipo->currentText(), QStringLiteral("Boda"));
}

void TstNewAlbumDialog::listing_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QStringList>("expected");
    // The installed styles are given out of order on purpose: "Boda" is written before
    // "Aniversario" but has to be listed after it.
    QTest::newRow("one preview missing") << QStringList{"Boda", "Aniversario"} << QStringList{"Viaje"}
                                         << QStringList{"Aniversario", "Boda", "Viaje (descargar)"};
    // "Aire" comes before "Brisa" by name, yet is listed after "Duna": the installed state is
    // compared first and the name only within a group.
    QTest::newRow("marked ones last, each group by name")
        << QStringList{"Brisa", "Duna"} << QStringList{"Aire", "Cielo"}
        << QStringList{"Brisa", "Duna", "Aire (descargar)", "Cielo (descargar)"};
}

// Styles whose template is not installed are marked and listed last.
void TstNewAlbumDialog::listing()
{
    QFETCH(QStringList, installed);
    QFETCH(QStringList, missing);
    QFETCH(QStringList, expected);
    QTemporaryDir programs;
    // The template names are the lower-case style names, while the style folders keep their
    // capitals.
    QStringList templates;
    for (const QString &s : installed)
        addStyle(programs.path(), s, true), templates << s.toLower();
    for (const QString &s : missing)
        addStyle(programs.path(), s, false), templates << s.toLower();
    // A file among the style folders is no style.
    QVERIFY(writeFile(programs.filePath("products/albums/notes.txt"), "x"));
    // The preview entries cover the missing styles too, so what marks a style is its template and
    // not a gap in the configuration.
    QVERIFY(writeFile(programs.filePath("config.cfg"), config(previewEntries(templates))));
    Gui::NewAlbumDialog dialog(nullptr, programs.path());
    QCOMPARE(items(dialog.form()->cmbTipo), expected);

    // Two templates: the first installed decides; a missing first marks once.
    const QString info = programs.filePath("products/albums/%1/info.product").arg(installed.first());
    // Only the first installed style is rewritten. Its own template stands first and is installed,
    // so the absent "ghost" after it must not mark the style.
    QVERIFY(writeFile(info, infoProduct({installed.first().toLower(), "ghost"}, 20, 40, 10)));
    // Rebuilds the list from the folder, which is how an edit made while the dialog is open gets
    // noticed.
    dialog.selectProduct();
    QCOMPARE(items(dialog.form()->cmbTipo), expected);
    QVERIFY(writeFile(info, infoProduct({"ghost", "phantom"}, 20, 40, 10)));
    dialog.selectProduct();
    // Neither template is installed. Counting the exact text shows that the mark is added once and
    // not once for each absent template.
    QCOMPARE(items(dialog.form()->cmbTipo).count(installed.first() + " (descargar)"), 1);
    // The order is now reversed: an installed second template does not make up for a missing first
    // one.
    QVERIFY(writeFile(info, infoProduct({"ghost", installed.first().toLower()}, 20, 40, 10)));
    dialog.selectProduct();
    QVERIFY(items(dialog.form()->cmbTipo).contains(installed.first() + " (descargar)"));
}

// A style that is not installed cannot be created; its preview leads to its download page.
void TstNewAlbumDialog::styleNotInstalled()
{
    QTemporaryDir programs;
    addStyle(programs.path(), "Boda", true);
    addStyle(programs.path(), "Viaje", false);
    QVERIFY(writeFile(programs.filePath("config.cfg"), config(previewEntries({"boda", "viaje"}))));
    Gui::NewAlbumDialog dialog(nullptr, programs.path());
    // The spy has to be connected before the first click, because it records only what is emitted
    // after its creation.
    QSignalSpy downloads(&dialog, &Gui::NewAlbumDialog::slotDownloadStyles);
    dialog.form()->imagenes->click(); // installed: nothing to download
    QCOMPARE(downloads.count(), 0);

    dialog.form()->cmbTipo->setCurrentText("Viaje (descargar)");
    // Choosing a marked style disables the button at once; choosing "Boda" again below has to
    // enable it.
    QVERIFY(!dialog.form()->btnOk->isEnabled());
    QVERIFY(!dialog.form()->imagenes->icon().isNull()); // from the catalogue folder
    dialog.form()->imagenes->click();
    QCOMPARE(downloads.count(), 1);
    // The signal carries the plain style name, without the " (descargar)" that the list shows.
    QCOMPARE(downloads.first().first().toString(), QStringLiteral("Viaje"));

    dialog.form()->cmbTipo->setCurrentText("Boda");
    QVERIFY(dialog.form()->btnOk->isEnabled());
}

// A broken "info.product" keeps the style listed and the previous choice on show.
void TstNewAlbumDialog::unreadableStyleChangesNothing()
{
    QTemporaryDir programs;
    addStyle(programs.path(), "Boda", true, 20, 30, 10);
    addStyle(programs.path(), "Roto", true);
    // Overwrites the valid file with XML that breaks off inside its elements. The style's folder
    // and preview entry stay, so only the parsing fails.
    QVERIFY(writeFile(programs.filePath("products/albums/Roto/info.product"), "<producto><template>roto"));
    QVERIFY(writeFile(programs.filePath("config.cfg"), config(previewEntries({"boda", "roto"}))));
    Gui::NewAlbumDialog dialog(nullptr, programs.path());
    QCOMPARE(items(dialog.form()->cmbTipo), (QStringList{"Boda", "Roto"}));
    dialog.form()->cmbTipo->setCurrentText("Roto");
    // These are the counts of "Boda", 20 to 30 by 10. The list shows "Roto", but the page list,
    // description and button keep the state of the last style that could be read.
    QCOMPARE(items(dialog.form()->cmbPags), (QStringList{"20", "30"}));
    QCOMPARE(dialog.form()->styleDes->text(), QStringLiteral("Un estilo"));
    QVERIFY(dialog.form()->btnOk->isEnabled());
    // A name that is no plain folder name reads nothing.
    dialog.selectTipo("../Boda");
    QCOMPARE(items(dialog.form()->cmbPags), (QStringList{"20", "30"}));
}

void TstNewAlbumDialog::pageCounts_data()
{
    QTest::addColumn<int>("minPages");
    QTest::addColumn<int>("maxPages");
    QTest::addColumn<int>("step");
    QTest::addColumn<QStringList>("counts");
    QTest::addColumn<QString>("pictures");
    QTest::newRow("20 to 100 by 20") << 20 << 100 << 20 << QStringList{"20", "40", "60", "80", "100"} << "60";
    // The counts go 24, 34, 44; the next would be 54, beyond 50. The maximum itself is not added,
    // and the pictures follow the first count: 24 * 3 = 72.
    QTest::newRow("maximum not reached") << 24 << 50 << 10 << QStringList{"24", "34", "44"} << "72";
    // An empty range is not an error: no count is offered and the text says 0 pictures.
    QTest::newRow("minimum above maximum") << 40 << 20 << 10 << QStringList{} << "0";
    // Adding 0 would never get from 10 to 30, so the list has to stop after the minimum instead of
    // looping.
    QTest::newRow("step 0 offers the minimum") << 10 << 30 << 0 << QStringList{"10"} << "30";
    // Adding -5 would move away from the maximum, so this too ends after the minimum.
    QTest::newRow("negative step offers the minimum") << 10 << 30 << -5 << QStringList{"10"} << "30";
    QTest::newRow("one count") << 2 << 2 << 2 << QStringList{"2"} << "6";
}

void TstNewAlbumDialog::pageCounts()
{
    QFETCH(int, minPages);
    QFETCH(int, maxPages);
    QFETCH(int, step);
    QFETCH(QStringList, counts);
    QFETCH(QString, pictures);
    QTemporaryDir programs;
    addStyle(programs.path(), "Boda", true, minPages, maxPages, step);
    QVERIFY(writeFile(programs.filePath("config.cfg"), config(previewEntries({"boda"}))));
    Gui::NewAlbumDialog dialog(nullptr, programs.path());
    QCOMPARE(items(dialog.form()->cmbPags), counts);
    QCOMPARE(dialog.form()->pageDes->text(), "Podrás colocar hasta " + pictures + " imágenes.");
    // The settings keep the numbers as the file gives them, even where the list offers less: with
    // step 0 "incremento" stays 0 although one count is shown.
    QCOMPARE(dialog.settings().minPages, minPages);
    QCOMPARE(dialog.settings().maxPages, maxPages);
    QCOMPARE(dialog.settings().incremento, step);
}

void TstNewAlbumDialog::countsOutOfRangeLeaveTheStyleOut_data()
{
    QTest::addColumn<int>("minPages");
    QTest::addColumn<int>("maxPages");
    QTest::addColumn<int>("step");
    // Filling the list from this range would take 199,999,999 entries, which is the hang the test
    // guards against.
    QTest::newRow("maximum in the billions") << 20 << 2000000000 << 10;
    // Only 499 entries, which would not hang anything, but the style is still refused: the limit
    // is on the page count and not just on the loop.
    QTest::newRow("a few thousand pages") << 20 << 5000 << 10;
    // The maximum is ordinary here, so a check of the maximum alone would let more than two
    // billion counts through.
    QTest::newRow("negative minimum") << -2000000000 << 20 << 1;
}

// The catalogue is mirrored from the server: a damaged count neither hangs the wizard nor is
// offered, and the other styles still are.
void TstNewAlbumDialog::countsOutOfRangeLeaveTheStyleOut()
{
    QFETCH(int, minPages);
    QFETCH(int, maxPages);
    QFETCH(int, step);
    QTemporaryDir programs;
    addStyle(programs.path(), "Boda", true, 20, 40, 10);
    // "Aire" sorts before "Boda", so if it were accepted it would be first in the list and its
    // counts would be on show.
    addStyle(programs.path(), "Aire", true, minPages, maxPages, step);
    QVERIFY(writeFile(programs.filePath("config.cfg"), config(previewEntries({"aire", "boda"}))));
    // Created before the dialog, so that an end requested during construction is recorded too.
    ExitRecorder exits;
    Gui::NewAlbumDialog dialog(nullptr, programs.path());
    QCOMPARE(items(dialog.form()->cmbTipo), QStringList{"Boda"});
    QCOMPARE(items(dialog.form()->cmbPags), (QStringList{"20", "30", "40"}));
    // Chosen all the same (the file changed since the list was made): nothing changes.
    dialog.selectTipo("Aire");
    // selectTipo is called directly because the list does not offer "Aire". The refusal has to
    // happen on reading the style as well, and leave both the page list and the settings with the
    // values of "Boda".
    QCOMPARE(items(dialog.form()->cmbPags), (QStringList{"20", "30", "40"}));
    QCOMPARE(dialog.settings().maxPages, 40);

    // The only style refused: an empty list, and the program goes on.
    QVERIFY(QDir(programs.filePath("products/albums/Boda")).removeRecursively());
    dialog.selectProduct();
    QCOMPARE(dialog.form()->cmbTipo->count(), 0);
    QVERIFY(exits.codes.isEmpty());
}

// The prices of the entry named as the style is listed; the last one wins.
void TstNewAlbumDialog::prices()
{
    QTemporaryDir programs;
    addStyle(programs.path(), "Boda", true);
    addStyle(programs.path(), "Viaje", false);
    // Entries are matched against the text in the list, so the price of a marked style is found
    // under "Viaje (descargar)". The second "Boda" entry replaces 10 and 1 with 34.9 and 0.8.
    QVERIFY(writeFile(programs.filePath("config.cfg"),
                      config(previewEntries({"boda", "viaje"})
                             + " <product idProducto=\"Boda\" basePrice=\"10\" pagePrice=\"1\"/>\n"
                               " <product idProducto=\"Boda\" basePrice=\"34.9\" pagePrice=\"0.8\"/>\n"
                               " <product idProducto=\"Viaje (descargar)\" basePrice=\"29.5\" pagePrice=\"x\"/>\n")));
    Gui::NewAlbumDialog dialog(nullptr, programs.path());
    QCOMPARE(dialog.settings().basePrice, 34.9);
    QCOMPARE(dialog.settings().pagePrice, 0.8);
    dialog.form()->cmbTipo->setCurrentText("Viaje (descargar)");
    QCOMPARE(dialog.settings().basePrice, 29.5);
    // "x" is no number and gives 0. The base price of the same entry is still taken, and the 0.8
    // of "Boda" does not linger.
    QCOMPARE(dialog.settings().pagePrice, 0.0);
}

void TstNewAlbumDialog::tips_data()
{
    QTest::addColumn<QByteArray>("entries");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<QByteArray>("after");
    // The first wizard shows 3 and strikes it, the second shows 1 and strikes it, and the third
    // finds no entry and falls back to tip 1. Only the elements go; the blanks and line breaks
    // around them stay.
    QTest::newRow("3 then 1, then none") << QByteArray(" <mini>3</mini>\n <mini>1</mini>\n") << QList<int>{3, 1, 1}
                                         << QByteArray(" \n \n");
    // There are five tips, so 7 cannot be shown: tip 1 appears instead and the file is left alone.
    // The valid 2 behind it is not reached, which is why the second wizard shows 1 again.
    QTest::newRow("first entry 7 stays with all after it")
        << QByteArray(" <mini>7</mini>\n <mini>2</mini>\n") << QList<int>{1, 1}
        << QByteArray(" <mini>7</mini>\n <mini>2</mini>\n");
    // The value is read despite the attribute, but the entry is not struck, so the same tip comes
    // back in the next wizard.
    QTest::newRow("another form of the first entry stays")
        << QByteArray(" <mini a=\"1\">2</mini>\n") << QList<int>{2, 2} << QByteArray(" <mini a=\"1\">2</mini>\n");
}

// Each wizard shows the next tip not yet shown and strikes exactly its entry.
void TstNewAlbumDialog::tips()
{
    QFETCH(QByteArray, entries);
    QFETCH(QList<int>, shown);
    QFETCH(QByteArray, after);
    QTemporaryDir programs;
    addStyle(programs.path(), "Boda", true);
    const QString cfg = programs.filePath("config.cfg");
    QVERIFY(writeFile(cfg, config(previewEntries({"boda"}) + entries)));
    for (int tip : shown) {
        // A new wizard for each expected tip, destroyed at the end of the pass. The file is all
        // that carries the progress from one to the next.
        Gui::NewAlbumDialog dialog(nullptr, programs.path());
        QCOMPARE(dialog.currentTip(), tip);
        QCOMPARE(dialog.form()->paginas->text(), QString::number(tip) + " de 5");
        QVERIFY(dialog.form()->consejos->styleSheet().contains(QStringLiteral("helpMini0%1.png").arg(tip)));
    }
    // Compares the whole file, so a change outside the struck entries fails the test as well.
    QCOMPARE(readFile(cfg), config(previewEntries({"boda"}) + after));

    // The last element before the root's end leaves a well-formed file.
    QVERIFY(writeFile(cfg, "<config><mini>4</mini></config>"));
    Gui::NewAlbumDialog dialog(nullptr, programs.path());
    QCOMPARE(dialog.currentTip(), 4);
    QCOMPARE(readFile(cfg), QByteArray("<config></config>"));
}

void TstNewAlbumDialog::tipPaging()
{
    QTemporaryDir programs;
    addStyle(programs.path(), "Boda", true);
    QVERIFY(writeFile(programs.filePath("config.cfg"), config(previewEntries({"boda"}))));
    Gui::NewAlbumDialog dialog(nullptr, programs.path());
    QCOMPARE(dialog.currentTip(), 1);
    QVERIFY(!dialog.form()->anteriorConsejo->isEnabled());
    // Called as a slot because click() does nothing on a disabled button. The slot has to keep the
    // lower limit by itself.
    dialog.previous();
    QCOMPARE(dialog.currentTip(), 1);
    for (int tip = 2; tip <= 5; ++tip) {
        dialog.form()->siguienteConsejo->click();
        QCOMPARE(dialog.form()->paginas->text(), QString::number(tip) + " de 5");
    }
    QVERIFY(!dialog.form()->siguienteConsejo->isEnabled());
    QVERIFY(dialog.form()->anteriorConsejo->isEnabled());
    // The same at the upper end: the slot must stay at 5 although the button can no longer be
    // clicked.
    dialog.next();
    QCOMPARE(dialog.currentTip(), 5);
    dialog.form()->anteriorConsejo->click();
    QCOMPARE(dialog.currentTip(), 4);
    // Going back from 5 to 4 has to enable the button that the last tip had disabled.
    QVERIFY(dialog.form()->siguienteConsejo->isEnabled());
}

void TstNewAlbumDialog::version_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<QString>("shown");
    QTest::newRow("blanks removed") << QByteArray("1. 02. 05") << "1.02.05";
    // Only the blank goes: "2 .1" becomes "2.1" while the line break at the end is kept.
    QTest::newRow("line breaks stay") << QByteArray("2 .1\n") << "2.1\n";
    QTest::newRow("no file") << QByteArray() << "";
}

void TstNewAlbumDialog::version()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, shown);
    QTemporaryDir programs;
    addStyle(programs.path(), "Boda", true);
    // An empty array stands for no file at all, so an existing but empty file is not covered by
    // these rows.
    if (!content.isEmpty())
        QVERIFY(writeFile(programs.filePath("current.version"), content));
    Gui::NewAlbumDialog dialog(nullptr, programs.path());
    QCOMPARE(dialog.form()->version->text(), shown);
    QCOMPARE(dialog.form()->version->isHidden(), content.isEmpty());
    // The "v." label is hidden together with the version, so that it does not stand alone. Its
    // text is set in either case.
    QCOMPARE(dialog.form()->label_5->isHidden(), content.isEmpty());
    QCOMPARE(dialog.form()->label_5->text(), QStringLiteral("v."));
}

// The header as the form lays it out, with the new-styles button hidden as the main window hides
// it: its place at the top left, where the background picture's heading stands, and the logo
// frame at the top right, clear of both; each picture fits its place.
void TstNewAlbumDialog::header()
{
    QTemporaryDir programs;
    addStyle(programs.path(), "Boda", true);
    QVERIFY(writeFile(programs.filePath("current.version"), "1. 02. 05"));
    Gui::NewAlbumDialog dialog(nullptr, programs.path());
    Ui::DialogNewAlbum *form = dialog.form();
    // A layout normally gives no room to a hidden widget, so the checks of its geometry below hold
    // only while the place is kept for it.
    form->btnNewStyles->hide();
    dialog.resize(800, 550);
    dialog.show();
    // The layout sets the final positions when the window is shown; geometries read earlier could
    // still be the initial ones.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    const QRect styles = form->btnNewStyles->geometry();
    const QRect logo = form->pmxVersion->geometry();
    QVERIFY2(styles.left() < 20 && styles.top() < 20, qPrintable(QString("%1,%2").arg(styles.left()).arg(styles.top())));
    QVERIFY(styles.width() >= 210 && styles.height() >= 40);
    // At a width of 800 the right edge has to be at 780 or beyond. QRect::right() is left + width
    // - 1, so a frame flush with the dialog gives 799.
    QVERIFY(logo.right() >= dialog.width() - 20 && logo.top() < 20);
    QVERIFY(logo.width() <= 220 && logo.height() <= 35);
    QVERIFY(!styles.intersects(logo));

    for (const char *name : {":/images/nuevos_estilos.png", ":/images/nuevos_estilos_hover.png"}) {
        const QSize size = QImage(name).size();
        QVERIFY2(size.width() <= styles.width() && size.height() <= styles.height(), name);
    }
    const QImage logoPicture(":/images/pmxLogo.png");
    QVERIFY(logoPicture.width() <= logo.width() && logoPicture.height() <= logo.height());
    // "v." and the version stand left of the logo picture, which the frame draws at its right.
    const QRect labels = form->label_5->geometry().united(form->version->geometry());
    // A child's geometry is relative to its parent, so the labels are measured from the frame's
    // left edge, as is the start of the picture, the frame's width minus the picture's.
    QVERIFY(labels.right() < logo.width() - logoPicture.width());

    // The background picture stands at the top right: what it draws lies in the button's place.
    const QImage back = QImage(":/images/newBack.png").convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!back.isNull());
    // Aligned to the right edge, so a picture pixel at x lands at 800 - picture width + x in the
    // dialog.
    const QPoint origin(dialog.width() - back.width(), 0);
    // Starts as a null rectangle, which a union ignores, so the result is the smallest rectangle
    // around the pixels that are not fully transparent.
    QRect drawn;
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x)
            if (qAlpha(back.pixel(x, y)) > 0)
                drawn |= QRect(origin + QPoint(x, y), QSize(1, 1));
    QVERIFY(!drawn.isEmpty());
    QVERIFY2(styles.contains(drawn), qPrintable(QString("%1,%2 %3x%4").arg(drawn.x()).arg(drawn.y())
                                                    .arg(drawn.width()).arg(drawn.height())));
}

// The first wizard ignores Escape, the close button and "cancelar"; a closable one obeys them.
void TstNewAlbumDialog::closing()
{
    QTemporaryDir programs;
    addStyle(programs.path(), "Boda", true);
    Gui::NewAlbumDialog dialog(nullptr, programs.path());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    // close() returns false when the dialog ignores the close event, so this checks the refusal
    // itself.
    QVERIFY(!dialog.close());
    dialog.form()->btnCancelar->click();
    QVERIFY(dialog.isVisible());

    dialog.setClosable(true);
    // With a second connection one click would reject the dialog twice, and the count of 1 below
    // would fail.
    dialog.setClosable(true); // connected once
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.form()->btnCancelar->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(rejected.count(), 1);
    // Rejecting only hides the dialog, so the same object can be shown again for the next way of
    // closing.
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    dialog.show();
    QVERIFY(dialog.close());
}

void TstNewAlbumDialog::compatibilityWarning_data()
{
    QTest::addColumn<bool>("typeFolder");
    QTest::addColumn<int>("answer");
    QTest::newRow("no type folder, Salir") << false << int(QMessageBox::Cancel);
    QTest::newRow("type folder without styles, Descargar") << true << int(QMessageBox::Yes);
}

// With no style the warning shows and the program ends with 0, after the open album was saved.
void TstNewAlbumDialog::compatibilityWarning()
{
    QFETCH(bool, typeFolder);
    QFETCH(int, answer);
    QTemporaryDir programs;
    if (typeFolder)
        QVERIFY(writeFile(programs.filePath("products/albums/readme.txt"), "no styles"));
    QStringList events;
    QString title, text, yes, cancel;
    int defaultButton = 0;
    // Stands in for exec(): the box is never shown, its texts are copied while it exists, and the
    // row's answer is returned as the result. It must be set before the dialog is built, because
    // the warning comes from the constructor.
    Gui::Dialogs::setExecHook([&](QDialog *d) {
        auto *box = qobject_cast<QMessageBox *>(d);
        // Another kind of dialog is answered with 0 and leaves no event, so only message boxes
        // count as a warning.
        if (!box)
            return 0;
        events << "warning";
        title = box->windowTitle();
        text = box->text();
        yes = box->button(QMessageBox::Yes)->text();
        cancel = box->button(QMessageBox::Cancel)->text();
        defaultButton = box->standardButton(box->defaultButton());
        return answer;
    });
    // With the end replaced by a recorder the process goes on, so the constructor returns and the
    // dialog can still be examined.
    const Gui::MainWindow::ScopedEnds ends({}, [&](int code) { events << "exit " + QString::number(code); });
    Gui::NewAlbumDialog::WindowCalls calls;
    calls.saveOpenAlbum = [&] { events << "save"; };
    calls.openSite = [&] { events << "site"; };
    Gui::NewAlbumDialog dialog(nullptr, programs.path(), calls);
    // "Descargar" opens the site before saving and ending, while "Salir" skips the site. Both save
    // before the exit, since nothing could be saved after it.
    const QStringList expected = answer == QMessageBox::Yes ? QStringList{"warning", "site", "save", "exit 0"}
                                                            : QStringList{"warning", "save", "exit 0"};
    QCOMPARE(events, expected);
    QCOMPARE(title, QStringLiteral("Advertencia de compatibilidad"));
    QCOMPARE(text, QStringLiteral("Su versión de Pelmora no es compatible con la actualización actual.\n\n"
                                  "Por favor, instale la nueva versión de Pelmora."));
    QCOMPARE(yes, QStringLiteral("Descargar"));
    QCOMPARE(cancel, QStringLiteral("Salir"));
    // Cancel is the default, so pressing Enter on the box leaves without opening the site.
    QCOMPARE(defaultButton, int(QMessageBox::Cancel));
    QCOMPARE(dialog.form()->cmbTipo->count(), 0);
}

// Provides the main function with the QApplication that widgets need; QTEST_GUILESS_MAIN would not
// do here.
QTEST_MAIN(TstNewAlbumDialog)
#include "tst_newalbumdialog.moc"
