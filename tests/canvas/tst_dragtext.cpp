/*
 * Checks the texts that drags carry: DragText builds them from a path or number and an optional
 * prefix, and reads prefix, path and number back. Some rows use texts as written, while others
 * send them through QUrl first, because that changes letter case and escapes. The rule kept
 * throughout is that a path or number comes back just as it went in.
 */
#include "dragtext.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QMimeData>
#include <QTest>
#include <QUrl>

using Gui::DragText;

class TstDragText : public QObject
{
    Q_OBJECT

private slots:
    void buildsTheGalleryTexts();
    void readsPaths_data();
    void readsPaths();
    void readsTextsThatWentThroughQUrl();
    void readsNumbers_data();
    void readsNumbers();
};

void TstDragText::buildsTheGalleryTexts()
{
    QCOMPARE(DragText::fileText(QStringLiteral("C:/a/b.jpg")), QStringLiteral("file:///C:/a/b.jpg"));
    QCOMPARE(DragText::fileText(QStringLiteral("/home/a.jpg")), QStringLiteral("file:///home/a.jpg"));
    QCOMPARE(DragText::prefixed(DragText::Background, QStringLiteral("C:/a/bg.jpg")),
             QStringLiteral("background:file:///C:/a/bg.jpg"));
    QCOMPARE(DragText::prefixed(DragText::Layout, QStringLiteral("/s/l.pmp")), QStringLiteral("layout:file:///s/l.pmp"));
    QCOMPARE(DragText::albumPage(3), QStringLiteral("albumPage:3"));
    QCOMPARE(DragText::specialReference(-1), QStringLiteral("specialReference:-1"));
}

void TstDragText::readsPaths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("path");
    QTest::newRow("unix photo") << "file:///home/a.jpg" << "" << "/home/a.jpg";
    QTest::newRow("windows photo") << "file:///C:/a/photo.jpg" << "" << "C:/a/photo.jpg";
    QTest::newRow("layout") << "layout:file:///C:/a/b.pmp" << "layout:" << "C:/a/b.pmp";
    QTest::newRow("background unix") << "background:file:///home/u/bg.jpg" << "background:" << "/home/u/bg.jpg";
    // QUrl lower-cases schemes, so a prefix is recognised in any case and reported in its own
    // spelling, here "albumPage:".
    QTest::newRow("lower-cased scheme") << "albumpage:4" << "albumPage:" << "4";
    QTest::newRow("upper-case prefix") << "BORDER:file:///b/x.png" << "border:" << "/b/x.png";
    QTest::newRow("clipart") << "clipart:file:///c/x.png" << "clipart:" << "/c/x.png";
    // A plain path without a scheme has no prefix and comes back unchanged, spaces included.
    QTest::newRow("explorer listing") << "/pics/holiday/a b.jpg" << "" << "/pics/holiday/a b.jpg";
    QTest::newRow("encoded space") << "file:///pics/a%20b.jpg" << "" << "/pics/a b.jpg";
    // Escapes are decoded: %20 becomes a space and %23 a "#".
    QTest::newRow("encoded hash") << "file:///pics/Foto%20%231.jpg" << "" << "/pics/Foto #1.jpg";
}

void TstDragText::readsPaths()
{
    QFETCH(QString, text);
    QFETCH(QString, prefix);
    QFETCH(QString, path);
    QCOMPARE(DragText::prefixOf(text), prefix);
    QCOMPARE(DragText::pathOf(text), path);
}

// What a drop delivers is the URL's text form, after QUrl has parsed the built text.
// Fault: a "#" or "?" in a file name was read as a fragment or query and cut off.
void TstDragText::readsTextsThatWentThroughQUrl()
{
    // The names hold characters that mean something in a URL (space, "#", "?", "%") or lie outside
    // ASCII. Each is tried bare and with three prefixes, 24 round trips in all.
    const QStringList paths = {QStringLiteral("/home/u/My Pictures/a.jpg"), QStringLiteral("C:/a/b c.pmp"),
                               QStringLiteral("/home/u/Foto #1.jpg"), QStringLiteral("/home/u/why?.jpg"),
                               QStringLiteral("/home/u/100%.jpg"), QStringLiteral("/home/u/Año ñ.jpg")};
    for (const QString &path : paths) {
        for (const QString &prefix : {QString(), DragText::Background, DragText::Layout, DragText::Clipart}) {
            const QUrl url(prefix + DragText::fileText(path));
            QCOMPARE(DragText::pathOf(url.toString()), path);
            QCOMPARE(DragText::prefixOf(url.toString()), prefix);
        }
    }
    // As a URL the page text comes back as "albumpage:12", so the number must be found despite the
    // changed case.
    const QUrl page(DragText::albumPage(12));
    QCOMPARE(DragText::numberOf(page.toString()), 12);
}

void TstDragText::readsNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("ok");
    QTest::newRow("page") << "albumPage:7" << 7 << true;
    QTest::newRow("cover") << "specialReference:-1" << -1 << true;
    QTest::newRow("lower case") << "specialreference:-1" << -1 << true;
    // Where no number can be read the result is 0, which is also a valid number; the flag alone
    // tells the two apart.
    QTest::newRow("no number") << "albumPage:" << 0 << false;
    QTest::newRow("a path") << "file:///a.jpg" << 0 << false;
}

void TstDragText::readsNumbers()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    QFETCH(bool, ok);
    // Starts as the opposite of the expected value, so the check fails if numberOf leaves the flag
    // untouched.
    bool converted = !ok;
    QCOMPARE(DragText::numberOf(text, &converted), number);
    QCOMPARE(converted, ok);
}

QTEST_MAIN(TstDragText)
#include "tst_dragtext.moc"
