/*
 * Checks how pictures are decoded for printing and how long the store keeps them. A store is given
 * the pictures of each sheet in advance; startSheet, take and endSheet are then called sheet by
 * sheet, and a picture is let go once its last planned sheet has ended. The tests write small
 * pictures to disk and compare cacheKey() values, since copies of a QImage share the key while a
 * second decoding gets a new one. The last test reaches the store through the installed source, as
 * drawing code would.
 */
#include <printpictures.h>
#include <printpicturestore.h>

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

class tst_PrintPictureStore : public QObject
{
    Q_OBJECT

private slots:
    void decodesOnlyThePartAtItsSize();
    void repeatedPictureIsOneImageUntilItsLastSheet();
    void unplannedPictureIsDecodedAnyway();
    void installedSourceServesTheDrawing();

private:
    QString picture(const QString &name, int w, int h);
    // Shared by all tests of the class and removed with it, so each test uses file names of its
    // own.
    QTemporaryDir m_dir;
};

QString tst_PrintPictureStore::picture(const QString &name, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // the right half red, so a clip shows
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    const QString path = m_dir.path() + QLatin1Char('/') + name;
    // A missing input would make later checks misleading, so the run is aborted. QVERIFY is no
    // option here, as it returns without a value.
    if (!image.save(path))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void tst_PrintPictureStore::decodesOnlyThePartAtItsSize()
{
    const QString path = picture(QStringLiteral("a.png"), 400, 200);
    // The part is the red half, 200 x 200, reduced to 50 x 50. Decoding the whole picture instead
    // would put the blue and red border at the centre pixel checked below.
    const QImage right = Gui::PrintPictures::decode({path, QRect(200, 0, 200, 200), QSize(50, 50)});
    QCOMPARE(right.size(), QSize(50, 50));
    QCOMPARE(right.pixelColor(25, 25), QColor(Qt::red));
    // A null rectangle means the whole picture and a null size means its own size.
    QCOMPARE(Gui::PrintPictures::decode({path, QRect(), QSize()}).size(), QSize(400, 200));
    QVERIFY(Gui::PrintPictures::decode({m_dir.path() + QStringLiteral("/missing.png"), QRect(), QSize()}).isNull());

    // With false the shape is kept and the box is covered: the scale is the larger of 200/400 and
    // 100/300, so 400 x 300 becomes 200 x 150. With true each side follows the box separately.
    QCOMPARE(Gui::PrintPictures::printSize(QSize(400, 300), QSize(200, 100), false), QSize(200, 150));
    QCOMPARE(Gui::PrintPictures::printSize(QSize(400, 300), QSize(200, 100), true), QSize(200, 100));
    // never enlarged
    QCOMPARE(Gui::PrintPictures::printSize(QSize(40, 30), QSize(200, 150), false), QSize(40, 30));
    // The limit applies per side: the width stays 40 because 200 would enlarge it, while the
    // height drops from 300 to 150.
    QCOMPARE(Gui::PrintPictures::printSize(QSize(40, 300), QSize(200, 150), true), QSize(40, 150));
}

void tst_PrintPictureStore::repeatedPictureIsOneImageUntilItsLastSheet()
{
    const Gui::PrintPicture shared{picture(QStringLiteral("fondo.png"), 64, 48), QRect(), QSize()};
    const Gui::PrintPicture first{picture(QStringLiteral("p1.png"), 64, 48), QRect(), QSize(32, 24)};
    const Gui::PrintPicture second{picture(QStringLiteral("p2.png"), 64, 48), QRect(), QSize(32, 24)};
    // The plan has one inner list per sheet. The shared picture is in all three, the other two in
    // one each, and this decides when each is released.
    Gui::PrintPictureStore store({{shared, first}, {shared, second}, {shared}}, 1);

    store.startSheet(0);
    const QImage background = store.take(shared);
    QCOMPARE(store.take(first).size(), QSize(32, 24));
    store.endSheet(0);
    store.startSheet(1);
    // An equal key proves that the same image came back, not an equal one decoded again.
    QCOMPARE(store.take(shared).cacheKey(), background.cacheKey());
    QCOMPARE(store.take(second).size(), QSize(32, 24));
    store.endSheet(1);
    // only the shared background is left for the last sheet
    QCOMPARE(store.held(), 1);
    store.startSheet(2);
    QCOMPARE(store.take(shared).cacheKey(), background.cacheKey());
    store.endSheet(2);
    // The copy in the test keeps the pixels alive, but the store no longer counts it.
    QCOMPARE(store.held(), 0);
}

void tst_PrintPictureStore::unplannedPictureIsDecodedAnyway()
{
    const Gui::PrintPicture planned{picture(QStringLiteral("b.png"), 20, 10), QRect(), QSize()};
    Gui::PrintPictureStore store({{planned}}, 0);
    store.startSheet(0);
    // Same file as planned but another part, which makes it a different picture: the result must
    // be 10 x 10, not the planned 20 x 10.
    const QImage other = store.take({planned.path, QRect(0, 0, 10, 10), QSize()});
    QCOMPARE(other.size(), QSize(10, 10));
    store.endSheet(0);
    // The planned picture was never taken and the extra one was never planned, yet neither may
    // stay behind.
    QCOMPARE(store.held(), 0);
}

void tst_PrintPictureStore::installedSourceServesTheDrawing()
{
    const Gui::PrintPicture planned{picture(QStringLiteral("c.png"), 20, 10), QRect(), QSize()};
    // Planned on two sheets so that ending the first does not release it.
    Gui::PrintPictureStore store({{planned}, {planned}}, 0);
    QImage first;
    {
        // Installs the store for this block alone. The guard's destructor takes it out again, also
        // when a failed comparison leaves the function early, so no pointer to a destroyed store
        // remains.
        const Gui::PrintPictureSourceGuard installed(&store);
        QCOMPARE(Gui::PrintPictures::source(), &store);
        store.startSheet(0);
        first = Gui::PrintPictures::picture(planned);
        store.endSheet(0);
        store.startSheet(1);
        QCOMPARE(Gui::PrintPictures::picture(planned).cacheKey(), first.cacheKey());
    }
    QCOMPARE(Gui::PrintPictures::source(), nullptr);
    // Without a source the picture is still delivered, but decoded anew, hence the different key.
    QVERIFY(Gui::PrintPictures::picture(planned).cacheKey() != first.cacheKey());
}

QTEST_MAIN(tst_PrintPictureStore)
#include "tst_printpicturestore.moc"
