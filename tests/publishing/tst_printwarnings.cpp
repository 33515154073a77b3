/*
 * Checks the print warnings that come before an order: how the boxes of an album are counted, how
 * the counts become a Spanish text and a message box, and how the answer decides whether the order
 * goes on. A string of letters describes the boxes of a page, so each data row can be counted by
 * hand. The tests that call check put a hook in place of the dialogs' exec, so the answer comes
 * from the test instead of a user, and cleanup takes the hook away again.
 */
#include "ordertestsupport.h"

#include <containerdata.h>
#include <dialogs.h>
#include <printwarnings.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace PublishingTest;
using Gui::PrintWarnings;

namespace {

// Box kinds by a letter: t empty text, u text with text, c clipart, e empty picture,
// l low-quality photo, m medium-quality photo, g good photo.
void addBoxes(Gui::Page *page, const QString &kinds)
{
    // One letter makes one box, so "tt" gives two boxes and an empty string leaves the page as it
    // was.
    for (const QChar kind : kinds) {
        auto *box = new Gui::Container;
        ContainerData *record = box->record();
        switch (kind.toLatin1()) {
        case 't':
            record->isText = true;
            break;
        case 'u':
            record->isText = true;
            record->used = true;
            box->setQuality(2);
            break;
        case 'c':
            record->isClipart = true;
            box->setImageFile(QStringLiteral(":/cliparts/star.png"));
            box->setQuality(2);
            break;
        case 'e':
            break;
        // Letters without a case of their own are photos. The quality is 0 for l, 1 for m and 2
        // for the rest, so g is 2, as is a letter not listed above.
        default:
            box->setImageFile(QStringLiteral("photo.jpg"));
            box->setQuality(kind == QLatin1Char('l') ? 0 : kind == QLatin1Char('m') ? 1 : 2);
            break;
        }
        page->addContainer(box);
    }
}

} // namespace

class TestPrintWarnings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row. The hooks capture local
    // variables of the test by reference, so a hook left in place would refer to variables that no
    // longer exist.
    void cleanup() { Gui::Dialogs::resetHooks(); }
    void counts_data();
    void counts();
    void boxTextAndButtons();
    void answers_data();
    void answers();
    void escapeGivesUp();
    void nothingToWarnAboutAsksNothing();
};

void TestPrintWarnings::counts_data()
{
    QTest::addColumn<QString>("firstPage");
    QTest::addColumn<QString>("lastPage");
    QTest::addColumn<QString>("cover");
    QTest::addColumn<int>("texts");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("medium");

    QTest::newRow("nothing") << "" << "" << "" << 0 << 0 << 0 << 0;
    QTest::newRow("good photos, used text and clipart never count") << "gug" << "c" << "gc" << 0 << 0 << 0 << 0;
    QTest::newRow("an empty picture box counts once") << "e" << "" << "" << 0 << 1 << 0 << 0;
    // By column: empty texts are one t on the first page and two on the last, 3 in all; empty
    // pictures are one e on the first page and two on the cover, 3; low quality is one l on the
    // first page and one on the cover, 2; medium is the single m on the last page.
    QTest::newRow("every page and the cover") << "tel" << "ttm" << "eel" << 3 << 3 << 2 << 1;
    QTest::newRow("the example") << "tt" << "e" << "lll" << 2 << 1 << 3 << 0;
}

void TestPrintWarnings::counts()
{
    QFETCH(QString, firstPage);
    QFETCH(QString, lastPage);
    QFETCH(QString, cover);
    // With three pages the first and the last are different pages and one lies between them. The
    // expected numbers rely on that middle page and on the album itself adding nothing to the
    // counts.
    OrderAlbum album(3);
    addBoxes(album.sequence->pages().first(), firstPage);
    addBoxes(album.sequence->pages().last(), lastPage);
    addBoxes(album.sequence->specialPages().first(), cover);

    const PrintWarnings::Counts counts = PrintWarnings::count(album.sequence.get());
    QTEST(counts.emptyTexts, "texts");
    QTEST(counts.emptyPictures, "pictures");
    QTEST(counts.lowQuality, "low");
    QTEST(counts.mediumQuality, "medium");
}

void TestPrintWarnings::boxTextAndButtons()
{
    // The total in the first line is 2 + 1 + 3 = 6. Medium quality is not set here and has no line
    // of its own in the expected text.
    PrintWarnings::Counts counts;
    counts.emptyTexts = 2;
    counts.emptyPictures = 1;
    counts.lowQuality = 3;
    const QString shy = QStringLiteral("\u00AD");
    const QStringList lines = {
        QStringLiteral("Hemos encontrado 6 advertencias de impresión:"),
        QString(),
        QStringLiteral("-2 cajas de texto vací") + shy + QStringLiteral("as"),
        QStringLiteral("-1 cajas de imágenes vací") + shy + QStringLiteral("as"),
        QStringLiteral("-* Las imágenes y textos vací") + shy + QStringLiteral("os no se imprimirán."),
        QString(),
        QStringLiteral("-3 imágenes de baja calidad"),
        QStringLiteral("* Recomendamos reemplazar por otras de más calidad, o moverlas en cajas más pequeñas."),
        QString(),
        QString(),
        QStringLiteral("¿Desea continuar con el pedido?"),
    };
    // Splitting keeps the empty parts, so the blank lines are compared too, and a failure names
    // the first line that differs.
    QCOMPARE(PrintWarnings::text(counts).split(QLatin1Char('\n')), lines);

    std::unique_ptr<QMessageBox> box(PrintWarnings::createBox(counts));
    // The box must come without a parent, because the unique_ptr is its owner here.
    QVERIFY(!box->parent());
    QCOMPARE(box->windowTitle(), QStringLiteral("Advertencia de impresión"));
    QCOMPARE(box->text(), PrintWarnings::text(counts));
    QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::Retry | QMessageBox::Cancel);
    // defaultButton gives a QPushButton and button a QAbstractButton. QCOMPARE needs the same type
    // on both sides, hence the cast.
    QCOMPARE(static_cast<QAbstractButton *>(box->defaultButton()), box->button(QMessageBox::Cancel));
    QCOMPARE(box->button(QMessageBox::Yes)->text(), QStringLiteral("Continuar"));
    QCOMPARE(box->button(QMessageBox::Retry)->text(), QStringLiteral("Vista preeliminar"));
    QCOMPARE(box->button(QMessageBox::Cancel)->text(), QStringLiteral("Cancelar"));
    QCOMPARE(box->locale().territory(), QLocale::Spain);
    QVERIFY(!box->iconPixmap().isNull());
    QVERIFY(!box->windowIcon().isNull());
    QVERIFY(box->styleSheet().contains(QStringLiteral("#414141")));
    // The designer's shared message-box look: every button at least 80 x 25.
    box->ensurePolished();
    for (QAbstractButton *button : box->buttons()) {
        // The minimum size comes from the style sheet, which reaches a widget that was never shown
        // only when it is polished.
        button->ensurePolished();
        QVERIFY2(button->minimumWidth() >= 80 && button->minimumHeight() >= 25,
                 qPrintable(button->text()
                            + QStringLiteral(" %1 x %2").arg(button->minimumWidth()).arg(button->minimumHeight())));
    }
}

void TestPrintWarnings::answers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<int>("previews");
    QTest::newRow("Continuar") << int(QMessageBox::Yes) << true << 0;
    QTest::newRow("Vista preeliminar") << int(QMessageBox::Retry) << false << 1;
    QTest::newRow("Cancelar") << int(QMessageBox::Cancel) << false << 0;
}

void TestPrintWarnings::answers()
{
    QFETCH(int, answer);
    OrderAlbum album(2);
    // The window starts with a British locale, so the Spanish one found at the end can only have
    // been set by check.
    album.window.setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    addBoxes(album.sequence->pages().first(), QStringLiteral("tl"));
    QString shownText;
    Gui::Dialogs::setExecHook([&](QDialog *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        shownText = box ? box->text() : QString();
        return answer;
    });
    int previews = 0;
    // The boxes "tl" are one empty text and one low-quality photo, which gives the 2 warnings
    // looked for below. Only the preview answer may run the callback, and it stops the order just
    // as cancelling does.
    QTEST(PrintWarnings::check(&album.window, [&] { ++previews; }), "goesOn");
    QTEST(previews, "previews");
    QVERIFY(shownText.startsWith(QStringLiteral("Hemos encontrado 2 advertencias")));
    // The window stays Spanish for the rest of the run.
    QCOMPARE(album.window.locale().language(), QLocale::Spanish);
    QCOMPARE(album.window.locale().territory(), QLocale::Spain);
}

void TestPrintWarnings::escapeGivesUp()
{
    OrderAlbum album(2);
    addBoxes(album.sequence->pages().first(), QStringLiteral("e"));
    Gui::Dialogs::setExecHook([](QDialog *dialog) {
        // The key press is queued before exec starts, so it arrives once the dialog's own event
        // loop runs. If Escape had no effect, the second timer would answer Yes after ten seconds,
        // and check would then return true and fail the test instead of hanging it.
        QTimer::singleShot(0, dialog, [dialog] { QTest::keyClick(dialog, Qt::Key_Escape); });
        QTimer::singleShot(10000, dialog, [dialog] { dialog->done(QMessageBox::Yes); }); // bound
        return dialog->exec();
    });
    int previews = 0;
    QVERIFY(!PrintWarnings::check(&album.window, [&] { ++previews; }));
    QCOMPARE(previews, 0);
}

void TestPrintWarnings::nothingToWarnAboutAsksNothing()
{
    // Medium-quality photos alone would make a box that reports no warning at all.
    OrderAlbum album(2);
    addBoxes(album.sequence->pages().first(), QStringLiteral("mmugc"));
    bool asked = false;
    Gui::Dialogs::setExecHook([&](QDialog *) {
        asked = true;
        return int(QMessageBox::Cancel);
    });
    // With no box shown there is no preview answer, so a null callback must be accepted. The hook
    // would answer Cancel, so a box that did appear would also make check return false.
    QVERIFY(PrintWarnings::check(&album.window, nullptr));
    QVERIFY(!asked);
}

QTEST_MAIN(TestPrintWarnings)
#include "tst_printwarnings.moc"
