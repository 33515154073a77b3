/*
 * Checks the album file format from both sides: the exact bytes AlbumFile::write gives and what
 * AlbumFile::read makes of good, odd and damaged documents. One fixture album and its expected
 * text anchor most tests; they are written, read back, cut or altered, and the results are
 * compared as short text summaries. Further tests make writes fail and check that existing files
 * survive, one of them by running this program again as a child under a file-size limit. The
 * fixture album and its text have to change together, since many tests compare whole files.
 */
#include "albumdata.h"
#include "albumfile.h"
#include "containerdata.h"
#include "pagedata.h"
#include "templatepagedata.h"

#include <QGuiApplication>
#include <QtTest>

#include "filebytes.h"
#include "filesizelimit.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace {

// What AlbumFile::read makes of a file holding document; a file that cannot be written fails the test.
std::unique_ptr<AlbumData> readDocument(const QByteArray &document, bool *truncated = nullptr)
{
    // The folder and file vanish on return, which is fine because the album is already in memory.
    // The failure goes through QTest::qFail because the QFAIL macro contains a bare return, which
    // cannot stand in a function with a result.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("album.pmx"));
    if (!writeBytes(path, document)) {
        QTest::qFail("the document could not be written", __FILE__, __LINE__);
        return nullptr;
    }
    return std::unique_ptr<AlbumData>(AlbumFile::read(path, truncated));
}

// The value of attr on the index-th element called name; nullopt when that element or attribute
// is absent.
std::optional<QString> attributeOf(const QByteArray &xml, const QString &name, const QString &attr, int index = 0)
{
    QXmlStreamReader r(xml);
    int seen = 0;
    while (!r.atEnd()) {
        // seen goes up only when the name matches, because the tests before it short-circuit. With
        // index 1 the first match compares 0 with 1 and moves on, and the second compares 1 with 1
        // and is taken.
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == name && seen++ == index) {
            // An absent attribute gives nullopt and an empty one gives an empty string; the colour
            // tests need to tell them apart.
            if (!r.attributes().hasAttribute(attr))
                return std::nullopt;
            return r.attributes().value(attr).toString();
        }
    }
    return std::nullopt;
}

// Alpha is shown only when it is not full, so a lost or kept alpha is visible in the text:
// QColor(0, 255, 0, 128) gives #8000ff00, while the opaque colour gives #00ff00.
QString colourText(const QColor &c)
{
    if (!c.isValid())
        return QStringLiteral("invalid");
    return c.alpha() == 255 ? c.name() : c.name(QColor::HexArgb);
}

// Page and box counts in one line: "p[2,1] s[1] t2 b2".
QString shape(const AlbumData *album)
{
    if (!album)
        return QStringLiteral("null");
    // Gives one box count for each page, so a page without boxes shows as 0 while an empty list
    // shows as nothing: p[0] is one empty page, p[] is no page.
    auto counts = [](const QList<PageData *> &pages) {
        QStringList n;
        for (const PageData *p : pages)
            n << QString::number(p->containers.size());
        return n.join(QLatin1Char(','));
    };
    return QStringLiteral("p[%1] s[%2] t%3 b%4")
        .arg(counts(album->pages), counts(album->specialPages))
        .arg(album->templatePages.size())
        .arg(album->backgrounds.size());
}

// Ordinary pages are searched before special ones, and pages without boxes are passed over. The
// box stays owned by its page, and null means that the album has none.
ContainerData *firstBox(const AlbumData *album)
{
    for (const auto *list : {&album->pages, &album->specialPages})
        for (const PageData *p : *list)
            if (!p->containers.isEmpty())
                return p->containers.first();
    return nullptr;
}

QString textSummary(const ContainerData *b)
{
    // The letters stand in the order bold, underline, italic, fixed width, overline. The box's own
    // size and flags appear next to the point size and slant of its font, so the summary shows how
    // the reader built the font from them. The text is filled in first, so a test text must not
    // contain a percent sign followed by a digit.
    return QStringLiteral("'%1' b%2u%3i%4f%5o%6used%7 fore=%8 back=%9 size=%10 font=%11/%12/%13 isText=%14")
        .arg(b->textstring)
        .arg(int(b->bold)).arg(int(b->underline)).arg(int(b->italic)).arg(int(b->fixedwidth))
        .arg(int(b->overline)).arg(int(b->used))
        .arg(colourText(b->forecolor), colourText(b->backgroundcolor))
        .arg(b->size)
        .arg(b->font.family()).arg(b->font.pointSize()).arg(b->font.italic() ? "it" : "up")
        .arg(int(b->isText));
}

// One field of a read album, as text, named by key.
QString probe(const AlbumData *album, const QString &key)
{
    // Missing parts come back as words such as "null" or "no box", so a wrong album shows up as a
    // readable mismatch instead of a crash.
    if (!album)
        return QStringLiteral("null");
    const PageData *page = album->pages.value(0);
    const PageData *special = album->specialPages.value(0);
    const ContainerData *box = firstBox(album);
    if (key == "shape") return shape(album);
    if (key == "albumName") return album->albumName;
    if (key == "pageWidth") return QString::number(album->pageWidth);
    if (key == "coverDesign") return QString::number(int(album->coverDesign));
    if (key == "backgrounds") return album->backgrounds.join(QLatin1Char('|'));
    // Has to come before the page keys, which use the pointer without a check. The box keys have
    // the same guard further down.
    if (key.startsWith("page.") && !page) return QStringLiteral("no page");
    if (key == "page.backgroundMode") return QString::number(page->backgroundMode);
    if (key == "page.referenceNumber") return QString::number(page->referenceNumber);
    if (key == "page.pageMode") return QString::number(page->pageMode);
    if (key == "page.backgroundColor") return colourText(page->backgroundColor);
    if (key == "page.scale") return QString::number(page->backgroundScaleFactor);
    if (key == "special.pageMode") return special ? QString::number(special->pageMode) : QStringLiteral("no special");
    if (key.startsWith("box.") && !box) return QStringLiteral("no box");
    if (key == "box.text") return textSummary(box);
    // Seventeen significant digits tell any two doubles apart, so a value that went through single
    // precision is visible: 0.1 then shows as 0.10000000149011612.
    if (key == "box.cropZone") {
        const QRectF r = box->cropZone;
        return QStringLiteral("%1,%2,%3,%4").arg(r.x(), 0, 'g', 17).arg(r.y(), 0, 'g', 17)
            .arg(r.width(), 0, 'g', 17).arg(r.height(), 0, 'g', 17);
    }
    if (key == "box.paintZone") {
        const QRect r = box->paintZone;
        return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    if (key == "box.image") return box->image + QLatin1Char('|') + box->imageOriginalName + QLatin1Char('|') + box->border;
    if (key == "box.internalRotation") return QString::number(box->internalRotation);
    if (key == "box.clipart") return QString::number(int(box->isClipart));
    if (key == "templates") {
        QStringList parts;
        for (const TemplatePageData *t : album->templatePages)
            parts << QStringLiteral("%1:%2:%3:%4").arg(t->layoutid).arg(colourText(t->backgroundcolor), t->backgroundfileName)
                         .arg(t->backgroundMode);
        return parts.join(QLatin1Char(' '));
    }
    // A mistyped key in a data row gives this text and fails the comparison.
    return QStringLiteral("unknown probe ") + key;
}

// A picture box with every picture field set. The fractions are exact in binary and fit in six
// significant digits, so they come back from the file unchanged. The ampersand in the original
// name has to be escaped on the way. The caller takes ownership, normally by appending the box to
// a page.
ContainerData *pictureBox()
{
    auto *b = new ContainerData;
    b->rotation = 90;
    b->internalRotation = -1.25;
    b->top = 300.5;
    b->left = 400.25;
    b->width = 200;
    b->height = 150;
    b->zIndex = 3;
    b->cropZone = QRectF(1.5, 2.25, 100, 50);
    b->paintZone = QRect(10, 20, 640, 480);
    b->image = QStringLiteral("containers/abc.jpg");
    b->imageOriginalName = QStringLiteral("/home/ana/fotos/playa & sol.jpg");
    b->border = QStringLiteral("borders/b1.png");
    return b;
}

ContainerData *textBox()
{
    auto *b = new ContainerData;
    b->top = 10;
    b->left = 20;
    b->width = 30;
    b->height = 40;
    b->zIndex = 4;
    b->isText = true;
    // Holds markup characters, quotes and a letter outside ASCII, so one value passes through
    // escaping and UTF-8 encoding.
    b->textstring = QStringLiteral("Hola <mundo> \"x\" ñ");
    b->bold = true;
    b->italic = true;
    b->overline = true;
    b->used = true;
    b->forecolor = QColor(255, 0, 0);
    // The alpha of 128 is not kept by the format: the file has #00ff00, and the colour reads back
    // opaque.
    b->backgroundcolor = QColor(0, 255, 0, 128);
    b->size = 24;
    // Only the family reaches the file. The 9 points and the bold weight are lost: the font comes
    // back with the 24 points of size above and normal weight.
    b->font = QFont(QStringLiteral("Verdana"), 9, QFont::Bold);
    return b;
}

// Every element and every conditional attribute of the format, once present and once absent.
std::unique_ptr<AlbumData> fixtureAlbum()
{
    // Builds the album whose file is spelled out in fixtureText below. The order of the appends is
    // the order of the elements, so any change here needs the same change there, and also in the
    // counts p[2,1] s[1] t2 b2 used by several tests.
    auto album = std::make_unique<AlbumData>();
    album->albumName = QStringLiteral("Viaje");
    album->pageWidth = 1734;
    album->pageHeight = 1204;
    album->coverWidth = 1800;
    album->coverHeight = 1250;
    album->maxPageReference = 2;
    album->minPages = 20;
    album->maxPages = 80;
    album->dimensionWidth = 30;
    album->dimensionHeight = 21;
    album->coverDesign = true;

    // This page and its two boxes have all their conditional parts: picture, mode, image, border
    // and text.
    auto *p0 = new PageData;
    p0->backgroundImageFileName = QStringLiteral("backgrounds/sea.jpg");
    p0->backgroundMode = 2;
    p0->backgroundColor = QColor(0x10, 0x20, 0x30);
    p0->backgroundScaleFactor = 1.5;
    p0->minZIndex = -2;
    p0->maxZIndex = 5;
    p0->referenceNumber = 0;
    p0->appendContainer(pictureBox());
    p0->appendContainer(textBox());
    album->pages.append(p0);

    // Its background colour is left unset, which the file shows as #000000 because this attribute
    // is always written for a page.
    auto *p1 = new PageData;
    p1->backgroundMode = 2; // not kept: the page has no picture
    p1->referenceNumber = 1;
    p1->pageMode = 1;       // not kept: an ordinary page reads as 0
    // An image without an original name still gets an empty imageOriginalName element, while the
    // empty border gives no element.
    auto *clip = new ContainerData;
    clip->isClipart = true;
    clip->image = QStringLiteral("cliparts/star.png");
    p1->appendContainer(clip);
    album->pages.append(p1);

    auto *cover = new PageData;
    cover->backgroundColor = QColor(255, 255, 255);
    cover->maxZIndex = 1;
    // A negative number has to survive the round trip as well.
    cover->referenceNumber = -1;
    cover->pageMode = 1;
    // Clip art and text at once, with no image: the file then has the clipart and text elements
    // but no image elements.
    auto *coverBox = new ContainerData;
    coverBox->paintZone = QRect(1, 2, 3, 4);
    coverBox->isClipart = true;
    coverBox->isText = true;
    coverBox->textstring = QStringLiteral("Portada");
    coverBox->forecolor = QColor(0, 0, 255);
    coverBox->size = 12;
    coverBox->font = QFont(QStringLiteral("Arial"));
    cover->appendContainer(coverBox);
    album->specialPages.append(cover);

    // With no colour and no file name, only layoutid is left in the element.
    auto *t0 = new TemplatePageData;
    t0->layoutid = 3;
    t0->backgroundMode = 2; // not written without a file name
    album->templatePages.append(t0);
    auto *t1 = new TemplatePageData;
    t1->layoutid = 0;
    t1->backgroundcolor = QColor(0xab, 0xcd, 0xef);
    t1->backgroundfileName = QStringLiteral("bg.jpg");
    t1->backgroundMode = 1;
    album->templatePages.append(t1);

    album->backgrounds << QStringLiteral("sea.jpg") << QStringLiteral("sky.png");
    return album;
}

// The expected file byte for byte, including the four-space indentation and the line feed at the
// end. The cut and replace tests search for pieces of this text, so renaming or reordering an
// element also affects them.
const char fixtureText[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<album albumName="Viaje" pageWidth="1734" pageHeight="1204" coverWidth="1800" coverHeight="1250" maxPageReference="2" minPages="20" maxPages="80" dimensionWidth="30" dimensionHeight="21" coverDesign="1">
    <page backgroundImageFileName="backgrounds/sea.jpg" backgroundMode="2" backgroundColor="#102030" backgroundScaleFactor="1.5" minZIndex="-2" maxZIndex="5" referenceNumber="0" pageMode="0">
        <container rotation="90" internalRotation="-1.25" top="300.5" left="400.25" width="200" height="150" zIndex="3">
            <cropZone left="1.5" top="2.25" width="100" height="50"/>
            <paintZone left="10" top="20" width="640" height="480"/>
            <image>containers/abc.jpg</image>
            <imageOriginalName>/home/ana/fotos/playa &amp; sol.jpg</imageOriginalName>
            <border>borders/b1.png</border>
        </container>
        <container rotation="0" internalRotation="0" top="10" left="20" width="30" height="40" zIndex="4">
            <cropZone left="0" top="0" width="0" height="0"/>
            <paintZone left="0" top="0" width="0" height="0"/>
            <text textstring="Hola &lt;mundo&gt; &quot;x&quot; ñ" bold="true" underline="false" italic="true" fixedwidth="false" overline="true" used="true" forecolor="#ff0000" backgroundcolor="#00ff00" size="24" font="Verdana"/>
        </container>
    </page>
    <page backgroundColor="#000000" backgroundScaleFactor="1" minZIndex="0" maxZIndex="0" referenceNumber="1" pageMode="1">
        <container rotation="0" internalRotation="0" top="0" left="0" width="0" height="0" zIndex="0">
            <cropZone left="0" top="0" width="0" height="0"/>
            <paintZone left="0" top="0" width="0" height="0"/>
            <image>cliparts/star.png</image>
            <imageOriginalName></imageOriginalName>
            <clipart/>
        </container>
    </page>
    <specialPage backgroundColor="#ffffff" backgroundScaleFactor="1" minZIndex="0" maxZIndex="1" referenceNumber="-1" pageMode="1">
        <container rotation="0" internalRotation="0" top="0" left="0" width="0" height="0" zIndex="0">
            <cropZone left="0" top="0" width="0" height="0"/>
            <paintZone left="1" top="2" width="3" height="4"/>
            <clipart/>
            <text textstring="Portada" bold="false" underline="false" italic="false" fixedwidth="false" overline="false" forecolor="#0000ff" used="false" size="12" font="Arial"/>
        </container>
    </specialPage>
    <templatepageslist>
        <templatepage layoutid="3"/>
        <templatepage layoutid="0" backgroundcolor="#abcdef" backgroundfileName="bg.jpg" backgroundMode="1"/>
    </templatepageslist>
    <backgrounds>
        <background backgroundFile="sea.jpg"/>
        <background backgroundFile="sky.png"/>
    </backgrounds>
</album>
)";

// Gives the bytes as the writer makes them now, not the expected text. An empty result means that
// the write failed.
QByteArray fixtureBytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("album.pmx"));
    const auto album = fixtureAlbum();
    if (!AlbumFile::write(path, album.get()))
        return QByteArray();
    return readAll(path);
}

// The document cut just before the n-th (from 1) occurrence of marker.
QByteArray cutBefore(const QByteArray &doc, const char *marker, int occurrence = 1)
{
    qsizetype at = -1;
    for (int i = 0; i < occurrence; ++i) {
        // Each round starts one byte after the last hit, and the first one at -1 + 1 = 0. The
        // result ends just before the marker, so cutting before the second "<page" keeps the whole
        // first page.
        at = doc.indexOf(marker, at + 1);
        // Stops the whole program, because a marker that is gone means that the fixture changed
        // and the row would test something else.
        if (at < 0)
            qFatal("fixture marker %s not found", marker);
    }
    return doc.left(at);
}

// Child mode of this executable: writes a large album over an existing file under a file-size
// limit set by the parent, and exits 0 when the write reported failure.
constexpr char limitedWriteArgument[] = "--limited-write";

// The exit code is turned round: 0 means that the write returned false, as the parent expects. A
// write that succeeds in spite of the limit exits with 1.
int limitedWriteChild(const QString &path, int pages)
{
    AlbumData album(pages, 1734, 1204);
    // Four boxes on each page make 800 boxes for the 200-page row and 12 for the 3-page row; in
    // both cases the text is longer than that row's limit.
    for (PageData *page : album.pages)
        for (int i = 0; i < 4; ++i)
            page->appendContainer(pictureBox());
    return AlbumFile::write(path, &album) ? 1 : 0;
}

} // namespace

// QtTest runs initTestCase before all the others. Apart from the locale set there, the tests share
// no state: each one works in its own temporary folder.
class TstAlbumFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void emptyAlbumBytes();
    void fixtureBytesInOrder();
    void roundTripKeepsSavedFields();
    void numberForms_data();
    void numberForms();
    void colourForms_data();
    void colourForms();
    void textsEscapedAsBefore_data();
    void textsEscapedAsBefore();
    void numbersReadAsQtReadsThem_data();
    void numbersReadAsQtReadsThem();
    void readerRules_data();
    void readerRules();
    void brokenDocuments_data();
    void brokenDocuments();
    void unreadableFileIsNull();

    void writeFailures_data();
    void writeFailures();
    void writeCreatesOneMissingFolder();
    void interruptedOverwriteKeepsOldFile_data();
    void interruptedOverwriteKeepsOldFile();
    void backgroundCopies_data();
    void backgroundCopies();
    void charactersXmlCannotCarry_data();
    void charactersXmlCannotCarry();
};

// Under a German locale, formatting that follows the language would turn 300.5 into 300,5, and the
// byte comparisons in the later tests would fail.
void TstAlbumFile::initTestCase()
{
    // Numbers must keep "." whatever the language.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// Shows what is written even when there is nothing to say: all album attributes and an empty
// backgrounds element. The template list and the pages leave no trace.
void TstAlbumFile::emptyAlbumBytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("album.pmx"));
    const AlbumData album;
    QVERIFY(AlbumFile::write(path, &album));
    QCOMPARE(readAll(path),
             QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<album albumName=\"\" pageWidth=\"578\" pageHeight=\"805\" coverWidth=\"578\" "
                        "coverHeight=\"805\" maxPageReference=\"0\" minPages=\"0\" maxPages=\"0\" "
                        "dimensionWidth=\"0\" dimensionHeight=\"0\" coverDesign=\"0\">\n"
                        "    <backgrounds/>\n"
                        "</album>\n"));

    std::unique_ptr<AlbumData> back(AlbumFile::read(path));
    QVERIFY(back);
    QCOMPARE(shape(back.get()), QStringLiteral("p[] s[] t0 b0"));
}

void TstAlbumFile::fixtureBytesInOrder()
{
    const QByteArray written = fixtureBytes();
    const QByteArray expected(fixtureText);
    // On a mismatch the differing lines are printed first, because a comparison of two long byte
    // arrays hardly shows where they part. value() gives an empty line past the end of the shorter
    // text, so extra or missing lines are listed too.
    if (written != expected) {
        const QList<QByteArray> a = written.split('\n'), b = expected.split('\n');
        for (int i = 0; i < qMax(a.size(), b.size()); ++i)
            if (a.value(i) != b.value(i))
                qWarning("line %d\n  written:  %s\n  expected: %s", i + 1, a.value(i).constData(), b.value(i).constData());
    }
    QCOMPARE(written, expected);
}

void TstAlbumFile::roundTripKeepsSavedFields()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("album.pmx"));
    const auto in = fixtureAlbum();
    QVERIFY(AlbumFile::write(path, in.get()));
    // Starts at true so that the check below proves that read cleared it.
    bool truncated = true;
    std::unique_ptr<AlbumData> out(AlbumFile::read(path, &truncated));
    QVERIFY(out);
    QVERIFY(!truncated);

    QCOMPARE(out->albumName, in->albumName);
    QCOMPARE(out->pageWidth, in->pageWidth);
    QCOMPARE(out->pageHeight, in->pageHeight);
    QCOMPARE(out->coverWidth, in->coverWidth);
    QCOMPARE(out->coverHeight, in->coverHeight);
    QCOMPARE(out->maxPageReference, in->maxPageReference);
    QCOMPARE(out->minPages, in->minPages);
    QCOMPARE(out->maxPages, in->maxPages);
    QCOMPARE(out->dimensionWidth, in->dimensionWidth);
    QCOMPARE(out->dimensionHeight, in->dimensionHeight);
    QCOMPARE(out->coverDesign, true);
    QCOMPARE(out->backgrounds, in->backgrounds);
    // The folders are not part of the file; whoever opens an album has to set them.
    QVERIFY(out->albumFolder.isEmpty() && out->sourceFolder.isEmpty());
    QCOMPARE(shape(out.get()), QStringLiteral("p[2,1] s[1] t2 b2"));

    const PageData *p0 = out->pages[0];
    QCOMPARE(p0->backgroundImageFileName, QStringLiteral("backgrounds/sea.jpg"));
    QCOMPARE(p0->backgroundMode, 2);
    QCOMPARE(p0->backgroundColor, QColor(0x10, 0x20, 0x30));
    QCOMPARE(p0->backgroundScaleFactor, 1.5);
    QCOMPARE(p0->minZIndex, -2.0);
    QCOMPARE(p0->maxZIndex, 5.0);
    QCOMPARE(p0->referenceNumber, 0);

    const ContainerData *pic = p0->containers[0];
    QCOMPARE(pic->rotation, 90.0);
    QCOMPARE(pic->internalRotation, -1.25);
    QCOMPARE(pic->top, 300.5);
    QCOMPARE(pic->left, 400.25);
    QCOMPARE(pic->width, 200.0);
    QCOMPARE(pic->height, 150.0);
    QCOMPARE(pic->zIndex, 3.0);
    QCOMPARE(pic->cropZone, QRectF(1.5, 2.25, 100, 50));
    QCOMPARE(pic->paintZone, QRect(10, 20, 640, 480));
    QCOMPARE(pic->image, QStringLiteral("containers/abc.jpg"));
    QCOMPARE(pic->imageOriginalName, QStringLiteral("/home/ana/fotos/playa & sol.jpg"));
    QCOMPARE(pic->border, QStringLiteral("borders/b1.png"));
    QVERIFY(!pic->isText && !pic->isClipart);

    const ContainerData *text = p0->containers[1];
    // The box reads back italic, with a 24-point italic font, although the font that was put in
    // had 9 points and no slant: the reader builds the font from the saved size and flag.
    QCOMPARE(textSummary(text),
             QStringLiteral("'Hola <mundo> \"x\" ñ' b1u0i1f0o1used1 fore=#ff0000 back=#00ff00 size=24 "
                            "font=Verdana/24/it isText=1"));
    // The bold flag of the box is true in the line above, yet it is not carried into the font's
    // weight.
    QCOMPARE(text->font.weight(), QFont::Normal);

    const PageData *p1 = out->pages[1];
    QCOMPARE(p1->backgroundColor, QColor(0, 0, 0));   // invalid comes back black
    QCOMPARE(p1->backgroundMode, 0);                  // lost without a picture
    QCOMPARE(p1->pageMode, 0);                        // never read for ordinary pages
    QCOMPARE(p1->referenceNumber, 1);
    QVERIFY(p1->containers[0]->isClipart);
    QCOMPARE(p1->containers[0]->image, QStringLiteral("cliparts/star.png"));
    QCOMPARE(p1->containers[0]->imageOriginalName, QString());

    const PageData *cover = out->specialPages[0];
    QCOMPARE(cover->pageMode, 1);
    QCOMPARE(cover->referenceNumber, -1);
    QCOMPARE(cover->backgroundColor, QColor(255, 255, 255));
    const ContainerData *coverBox = cover->containers[0];
    QCOMPARE(coverBox->paintZone, QRect(1, 2, 3, 4)); // covers keep their chosen part
    QVERIFY(coverBox->isClipart);
    QCOMPARE(textSummary(coverBox),
             QStringLiteral("'Portada' b0u0i0f0o0used0 fore=#0000ff back=invalid size=12 font=Arial/12/up isText=1"));

    // The first entry was given mode 2 but has no file name, so it comes back with mode 0. Its
    // missing colour stays invalid here, whereas a page's missing colour comes back black.
    QCOMPARE(probe(out.get(), "templates"), QStringLiteral("3:invalid::0 0:#abcdef:bg.jpg:1"));
}

// Numbers are written with at most six significant digits, so the value read back is the one in
// the text and not always the original: 123.456789 is stored as 123.457 and stays so.
void TstAlbumFile::numberForms_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("readBack");

    QTest::newRow("integer") << 12.0 << "12" << 12.0;
    QTest::newRow("two decimals") << 578.38 << "578.38" << 578.38;
    QTest::newRow("half") << 0.5 << "0.5" << 0.5;
    QTest::newRow("negative") << -90.0 << "-90" << -90.0;
    QTest::newRow("six significant digits") << 123.456789 << "123.457" << 123.457;
    // From a million on, six digits no longer reach the units place, and the exponent form is
    // used. Reading 1.23457e+06 gives 1234570, three more than was written.
    QTest::newRow("million takes exponent form") << 1234567.0 << "1.23457e+06" << 1234570.0;
    QTest::newRow("tiny") << 0.0000123456789 << "1.23457e-05" << 1.23457e-05;
    // Qt rounds an exact decimal tie away from zero, where the shortest-form formatters round
    // to even: albums written before keep their digits.
    QTest::newRow("exact tie rounds away from zero") << 123456.5 << "123457" << 123457.0;
    QTest::newRow("negative exact tie") << -12499.25 << "-12499.3" << -12499.3;
    // The decimal 0.1234565 has no exact binary form, and the nearest double lies a little below
    // it. It is therefore not a tie and goes down to 0.123456.
    QTest::newRow("just below a tie rounds down") << 0.1234565 << "0.123456" << 0.123456;
    QTest::newRow("negative zero written as 0") << -0.0 << "0" << 0.0;
    QTest::newRow("huge") << 1e300 << "1e+300" << 1e300;
    QTest::newRow("third") << 1.0 / 3.0 << "0.333333" << 0.333333;
}

// Through box attributes, page attributes and the int reference number alike.
void TstAlbumFile::numberForms()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QFETCH(double, readBack);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("album.pmx"));
    AlbumData album(1, 578, 805);
    PageData *page = album.pages[0];
    // One value goes into a page attribute and two box attributes, so a number path that differs
    // between them is caught.
    page->backgroundScaleFactor = value;
    auto *box = new ContainerData;
    box->left = value;
    box->internalRotation = value;
    page->appendContainer(box);
    QVERIFY(AlbumFile::write(path, &album));

    const QByteArray bytes = readAll(path);
    QCOMPARE(attributeOf(bytes, "container", "left"), std::optional<QString>(text));
    QCOMPARE(attributeOf(bytes, "container", "internalRotation"), std::optional<QString>(text));
    QCOMPARE(attributeOf(bytes, "page", "backgroundScaleFactor"), std::optional<QString>(text));

    std::unique_ptr<AlbumData> back(AlbumFile::read(path));
    QVERIFY(back);
    // The comparison is with the parsed text, not with value; for rows that lose digits the two
    // differ.
    QCOMPARE(back->pages[0]->backgroundScaleFactor, readBack);
    QCOMPARE(back->pages[0]->containers[0]->left, readBack);
    QCOMPARE(back->pages[0]->containers[0]->internalRotation, readBack);
}

// Each row is one colour, the text expected in the file and the colour expected after reading. The
// alpha row drops 0x40 without any trace in the file.
void TstAlbumFile::colourForms_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("readBack");

    QTest::newRow("opaque, lower case") << QColor(0x12, 0xAB, 0xCD) << "#12abcd" << QColor(0x12, 0xab, 0xcd);
    QTest::newRow("alpha dropped") << QColor(0x12, 0xab, 0xcd, 0x40) << "#12abcd" << QColor(0x12, 0xab, 0xcd);
    QTest::newRow("invalid written black") << QColor() << "#000000" << QColor(0, 0, 0);
}

void TstAlbumFile::colourForms()
{
    QFETCH(QColor, colour);
    QFETCH(QString, text);
    QFETCH(QColor, readBack);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("album.pmx"));
    // The one colour is put in four places: the cover's background, the text and its background,
    // and the template page's background.
    AlbumData album;
    auto *cover = new PageData;
    cover->backgroundColor = colour;
    auto *box = new ContainerData;
    box->isText = true;
    box->forecolor = colour;
    box->backgroundcolor = colour;
    cover->appendContainer(box);
    album.specialPages.append(cover);
    auto *tp = new TemplatePageData;
    tp->backgroundcolor = colour;
    album.templatePages.append(tp);
    QVERIFY(AlbumFile::write(path, &album));

    const QByteArray bytes = readAll(path);
    // An invalid colour is treated in two ways. A page background and a text colour are written as
    // #000000 and so come back black; the other two attributes are left out and come back invalid.
    const std::optional<QString> onlyWhenValid = colour.isValid() ? std::optional<QString>(text) : std::nullopt;
    QCOMPARE(attributeOf(bytes, "specialPage", "backgroundColor"), std::optional<QString>(text));
    QCOMPARE(attributeOf(bytes, "text", "forecolor"), std::optional<QString>(text));
    QCOMPARE(attributeOf(bytes, "text", "backgroundcolor"), onlyWhenValid);
    QCOMPARE(attributeOf(bytes, "templatepage", "backgroundcolor"), onlyWhenValid);

    std::unique_ptr<AlbumData> back(AlbumFile::read(path));
    QVERIFY(back);
    QCOMPARE(back->specialPages[0]->backgroundColor, readBack);
    QCOMPARE(back->specialPages[0]->containers[0]->forecolor, readBack);
    QCOMPARE(back->specialPages[0]->containers[0]->backgroundcolor, colour.isValid() ? readBack : QColor());
    QCOMPARE(back->templatePages[0]->backgroundcolor, colour.isValid() ? readBack : QColor());
}

void TstAlbumFile::textsEscapedAsBefore_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("inAttribute");
    QTest::addColumn<QByteArray>("inElement");

    // The forms QXmlStreamWriter gave; albums written since must not differ.
    QTest::newRow("double quote") << QStringLiteral("a\"b") << QByteArray("a&quot;b") << QByteArray("a&quot;b");
    QTest::newRow("apostrophe kept") << QStringLiteral("it's") << QByteArray("it's") << QByteArray("it's");
    QTest::newRow("markup") << QStringLiteral("a&b<c>d") << QByteArray("a&amp;b&lt;c&gt;d")
                            << QByteArray("a&amp;b&lt;c&gt;d");
    QTest::newRow("end of a CDATA section") << QStringLiteral("]]>") << QByteArray("]]&gt;") << QByteArray("]]&gt;");
    // An XML reader turns a raw tab or line break in an attribute into a space, so there they are
    // written as numeric references and survive. In element text they are written as they are.
    QTest::newRow("white space kept in attributes by references")
        << QStringLiteral("a\tb\nc\rd") << QByteArray("a&#9;b&#10;c&#13;d") << QByteArray("a\tb\nc\rd");
    // The last character lies outside the 16-bit range, so QString holds it as a surrogate pair
    // that must become one four-byte sequence and not two separate codes.
    QTest::newRow("two, three and four bytes of UTF-8")
        << QString::fromUtf8("\xc3\xb1\xe2\x82\xac\xf0\x9f\x98\x80")
        << QByteArray("\xc3\xb1\xe2\x82\xac\xf0\x9f\x98\x80") << QByteArray("\xc3\xb1\xe2\x82\xac\xf0\x9f\x98\x80");
    // These two are allowed in XML, unlike the ones tested in charactersXmlCannotCarry, so the
    // filter has to let them pass: U+0085 takes two bytes and U+FFFD three.
    QTest::newRow("C1 control and the last BMP character kept")
        << (QStringLiteral("a") + QChar(0x85) + QChar(0xFFFD)) << QByteArray("a\xc2\x85\xef\xbf\xbd")
        << QByteArray("a\xc2\x85\xef\xbf\xbd");
    QTest::newRow("empty") << QString() << QByteArray() << QByteArray();
}

void TstAlbumFile::textsEscapedAsBefore()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, inAttribute);
    QFETCH(QByteArray, inElement);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("album.pmx"));
    auto album = fixtureAlbum();
    // The same text goes into an attribute and into an element, since the two have different
    // escaping rules.
    album->albumName = text;
    album->pages[0]->containers[0]->imageOriginalName = text;
    QVERIFY(AlbumFile::write(path, album.get()));

    const QByteArray bytes = readAll(path);
    QVERIFY2(bytes.contains("<album albumName=\"" + inAttribute + "\" "), bytes.left(200).constData());
    QVERIFY(bytes.contains("<imageOriginalName>" + inElement + "</imageOriginalName>"));
    // The rest of the album is untouched by the text.
    QByteArray expected(fixtureText);
    // The expected file is the fixture with just these two values exchanged, so a change anywhere
    // else fails the comparison below.
    expected.replace("albumName=\"Viaje\"", "albumName=\"" + inAttribute + "\"");
    expected.replace("/home/ana/fotos/playa &amp; sol.jpg", inElement);
    QCOMPARE(bytes, expected);
}

void TstAlbumFile::numbersReadAsQtReadsThem_data()
{
    QTest::addColumn<QString>("text");

    // The list mixes plain numbers, forms that only a floating-point conversion accepts, values
    // outside the range of one type and texts that are no number. For instance 12.5 is 0 as an int
    // but 12.5 as a double, and 1e39 fits a double but not a float.
    const char *texts[] = {"12", "-7", "007", "+5", " 3 ", "12.5", ".5", "5.", "-.5", "1e3", "2.5E-2", "1e+06",
                           "-0", "1,5", "0x10", "12abc", "inf", "nan", "1e400", "1e-400", "1e39", "1e-40",
                           "0.1000000000000000055511151231257827", "99999999999", "-", "--1", "1e", "e5", "1.2.3",
                           "3000000000", "-2147483648"};
    for (const char *text : texts)
        QTest::newRow(text) << QString::fromLatin1(text);
}

// Whatever a number's text, the album reads it as Qt's own conversions do (a value that is not
// finite reads as 0).
void TstAlbumFile::numbersReadAsQtReadsThem()
{
    QFETCH(QString, text);
    const QByteArray t = text.toLatin1();
    // The text goes through three conversions: as an int in pageWidth and the paint zone, as a
    // double in the scale factor and the box position, and as a float in the crop zone.
    const std::unique_ptr<AlbumData> album = readDocument(
        "<album pageWidth=\"" + t + "\"><page backgroundScaleFactor=\"" + t + "\"><container left=\"" + t
        + "\"><cropZone left=\"" + t + "\"/><paintZone left=\"" + t + "\"/></container></page></album>");
    QVERIFY(album);
    const ContainerData *box = album->pages.value(0)->containers.value(0);
    QVERIFY(box);

    // The expectation comes from Qt's own conversion at run time, with infinities and NaN set to
    // 0. For inf, both the scale factor and the box position must be 0.
    auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    const float qtFloat = text.toFloat();
    QCOMPARE(album->pageWidth, text.toInt());
    QCOMPARE(album->pages[0]->backgroundScaleFactor, finite(text.toDouble()));
    QCOMPARE(box->left, finite(text.toDouble()));
    // The crop zone is read as a float and then widened, so 1e39, which overflows a float, gives 0
    // here although the box position keeps 1e39.
    QCOMPARE(box->cropZone.x(), double(std::isfinite(qtFloat) ? qtFloat : 0.0f));
    // with a width of 0 the lowest int leaves no room for the right edge: no zone
    QCOMPARE(box->paintZone.x(), text.toInt() == std::numeric_limits<int>::min() ? 0 : text.toInt());
}

void TstAlbumFile::readerRules_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // A row gives a small document, the key of the field that probe extracts and the text expected
    // for it.
    auto row = [](const char *name, const char *body, const char *key, const QString &expected) {
        QTest::newRow(name) << QByteArray(body) << QString::fromLatin1(key) << expected;
    };
    // A mode the reader does not accept falls back to 0 instead of being clamped to the nearest
    // allowed one.
    row("page backgroundMode out of range kept at 0",
        "<album><page backgroundImageFileName=\"x.jpg\" backgroundMode=\"5\"/></album>", "page.backgroundMode", "0");
    row("page backgroundMode read with picture",
        "<album><page backgroundImageFileName=\"x.jpg\" backgroundMode=\"1\"/></album>", "page.backgroundMode", "1");
    row("page pageMode never read", "<album><page pageMode=\"1\"/></album>", "page.pageMode", "0");
    // A missing or empty pageMode gives 1, the cover. Once a value is present, only "1" keeps that
    // meaning: both 0 and 7 come out as 0.
    row("special page without pageMode is a cover", "<album><specialPage/></album>", "special.pageMode", "1");
    row("special page with empty pageMode is a cover", "<album><specialPage pageMode=\"\"/></album>", "special.pageMode", "1");
    row("special page pageMode 0", "<album><specialPage pageMode=\"0\"/></album>", "special.pageMode", "0");
    row("special page other pageMode is 0", "<album><specialPage pageMode=\"7\"/></album>", "special.pageMode", "0");
    // The reference number is read as a floating-point number and then cut, so decimals and
    // exponents are accepted. pageWidth further down is read as an int, where 12.5 gives 0.
    row("referenceNumber truncated", "<album><page referenceNumber=\"2.9\"/></album>", "page.referenceNumber", "2");
    row("negative referenceNumber truncated towards zero", "<album><page referenceNumber=\"-2.9\"/></album>",
        "page.referenceNumber", "-2");
    row("referenceNumber in exponent form", "<album><page referenceNumber=\"1e+06\"/></album>", "page.referenceNumber",
        "1000000");
    // Clamped before the conversion to int, since converting a double beyond int's range is
    // undefined in C++.
    row("huge referenceNumber clamped", "<album><page referenceNumber=\"1e300\"/></album>", "page.referenceNumber",
        "2147483647");
    row("SVG colour name", "<album><page backgroundColor=\"red\"/></album>", "page.backgroundColor", "#ff0000");
    row("not a colour is invalid", "<album><page backgroundColor=\"nocolour\"/></album>", "page.backgroundColor",
        "invalid");
    row("scale factor not a number is 0", "<album><page backgroundScaleFactor=\"abc\"/></album>", "page.scale", "0");
    row("missing scale factor keeps 1", "<album><page/></album>", "page.scale", "1");
    row("int not a number is 0", "<album pageWidth=\"abc\"/>", "pageWidth", "0");
    row("int with decimals is 0", "<album pageWidth=\"12.5\"/>", "pageWidth", "0");
    // An empty value is treated as missing and leaves the constructor's 578, while a text that is
    // no number gives 0.
    row("empty int keeps the default", "<album pageWidth=\"\"/>", "pageWidth", "578");
    row("coverDesign any non-zero int", "<album coverDesign=\"2\"/>", "coverDesign", "1");
    row("coverDesign not a number", "<album coverDesign=\"yes\"/>", "coverDesign", "0");
    // The mere presence of the element makes the box a text box. The size of 0 is kept in the box,
    // but the font gets 12 points, since a font cannot have a size of 0.
    row("text without attributes",
        "<album><page><container><text/></container></page></album>", "box.text",
        QStringLiteral("'' b0u0i0f0o0used0 fore=invalid back=invalid size=0 font=/12/up isText=1"));
    // Only the lower-case word true sets a flag, so TRUE and 1 leave it off. The size of -4 stays
    // in the box while the font falls back to 12 points.
    row("text flags only for exactly true",
        "<album><page><container><text bold=\"TRUE\" italic=\"1\" used=\"true\" size=\"-4\" font=\"Arial\"/>"
        "</container></page></album>", "box.text",
        QStringLiteral("'' b0u0i0f0o0used1 fore=invalid back=invalid size=-4 font=Arial/12/up isText=1"));
    row("internalRotation missing is 0",
        "<album><page><container rotation=\"5\"/></page></album>", "box.internalRotation", "0");
    // The expected text is built from 0.1f because the value loses digits on its way through a
    // float. The bad top and the missing height both become 0.
    row("cropZone at single precision",
        "<album><page><container><cropZone left=\"0.1\" top=\"x\" width=\"3\"/></container></page></album>",
        "box.cropZone", QStringLiteral("%1,0,3,0").arg(double(0.1f), 0, 'g', 17));
    row("paintZone ints, missing and bad ones 0",
        "<album><page><container><paintZone left=\"5\" top=\"1.5\" height=\"7\"/></container></page></album>",
        "box.paintZone", "5,0,0,7");
    // The reader gets this text in several pieces, because an entity and a CDATA section break it
    // up. Keeping only the last piece would leave "c". The blanks around x belong to the value.
    row("character data runs joined",
        "<album><page><container><image>a&amp;<![CDATA[<b>]]>c</image><imageOriginalName/>"
        "<border>  x  </border></container></page></album>",
        "box.image", "a&<b>c||  x  ");
    // 2000000000 + 2000000000 is 4000000000, past int's maximum of 2147483647, so the right edge
    // cannot be held. The whole zone is given up, including the top and height that were fine.
    row("paintZone edges beyond int's range give no zone",
        "<album><page><container><paintZone left=\"2000000000\" top=\"1\" width=\"2000000000\" height=\"7\"/>"
        "</container></page></album>", "box.paintZone", "0,0,0,0");
    row("template page attributes",
        "<album><templatepageslist><templatepage layoutid=\"2\" backgroundcolor=\"#010203\" "
        "backgroundfileName=\"f.png\" backgroundMode=\"9\"/><templatepage/></templatepageslist></album>",
        "templates", "2:#010203:f.png:0 -1:invalid::0");
    // Joining with a bar makes the second, empty entry visible: "a.jpg|" is two names, "a.jpg"
    // would be one.
    row("background without name kept as empty",
        "<album><backgrounds><background backgroundFile=\"a.jpg\"/><background/></backgrounds></album>",
        "backgrounds", "a.jpg|");
    // The page and the container with the right spelling count; Page, Container and Text with
    // capitals are passed over.
    row("names are case-sensitive",
        "<album><Page/><page><Container/><container><Text/></container></page></album>", "shape", "p[1] s[] t0 b0");
    // The album element need not be the root; the reader finds it inside another element.
    row("album inside another root", "<root><album albumName=\"n\"><page/></album></root>", "shape",
        "p[0] s[] t0 b0");
    // Malformed orders that the writer never makes: skipped without harm.
    row("box parts outside a container",
        "<album><cropZone left=\"1\"/><text/><clipart/><image>a</image><page><paintZone/><image>b</image></page></album>",
        "shape", "p[0] s[] t0 b0");
    row("container outside a page",
        "<album><container><image>a</image></container><page/></album>", "shape", "p[0] s[] t0 b0");
    // The inner page does not end the outer one: both become pages. The sum in p[2] shows that
    // both boxes landed on the same page and that the other page was not added.
    row("page inside a page",
        "<album><page><page><container/></page><container/></page></album>", "shape", "p[2] s[] t0 b0");
    row("special page inside a page",
        "<album><page><specialPage/></page></album>", "shape", "p[0] s[] t0 b0");
    row("container inside a container",
        "<album><page><container><container><image>in</image></container></container></page></album>", "shape",
        "p[1] s[] t0 b0");
    // No second box is made for the inner container, and its image is stored in the box that is
    // already open.
    row("inner container's parts go to the outer box",
        "<album><page><container><container><image>in</image></container></container></page></album>", "box.image",
        "in||");
    row("pages before the album",
        "<root><page/><specialPage/><templatepage/><background/><album/></root>", "shape", "p[] s[] t0 b0");
    // Only the first album's attributes count. The nested one does not overwrite the name, but its
    // pages are added to the first, as the next row shows.
    row("second album nested", "<album albumName=\"a\"><album albumName=\"b\"><page/></album><page/></album>",
        "albumName", "a");
    row("second album nested keeps its pages for the first",
        "<album albumName=\"a\"><album albumName=\"b\"><page/></album><page/></album>", "shape", "p[0,0] s[] t0 b0");
    // A second root element is an error in XML, but the first album has been read to its end by
    // then, so the result stands.
    row("second album after the first", "<album albumName=\"a\"/><album albumName=\"b\"/>", "albumName", "a");
}

void TstAlbumFile::readerRules()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, key);
    const std::unique_ptr<AlbumData> album = readDocument(document);
    QVERIFY(album);
    QTEST(probe(album.get(), key), "expected");
}

void TstAlbumFile::brokenDocuments_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("expectedShape");
    QTest::addColumn<bool>("truncated");

    // The rows are cut from what the writer gives at run time, so they follow the real format. If
    // the write failed, the check below stops before the markers are searched.
    const QByteArray full = fixtureBytes();
    QVERIFY(!full.isEmpty());
    const QString whole = QStringLiteral("p[2,1] s[1] t2 b2");

    QTest::newRow("complete") << full << whole << false;
    // The start tag is incomplete, so there is no album at all. The flag stays false because it
    // tells of an album that was read in part, not of a failed read.
    QTest::newRow("cut inside the album start tag") << cutBefore(full, " pageHeight=") << "null" << false;
    QTest::newRow("cut after the album start tag") << cutBefore(full, "<page") << "p[] s[] t0 b0" << true;
    QTest::newRow("cut in the first page's text") << cutBefore(full, "abc.jpg") << "p[] s[] t0 b0" << true;
    // An ordinary page is added only when its end tag arrives. The first box was complete, yet it
    // is dropped together with the open page.
    QTest::newRow("cut in the second box of a page: open page dropped")
        << cutBefore(full, "</container>", 2) << "p[] s[] t0 b0" << true;
    QTest::newRow("cut between the pages") << cutBefore(full, "<page", 2) << "p[2] s[] t0 b0" << true;
    // The first two pages have three boxes between them, so the fourth end tag belongs to the
    // cover. A special page stays in the album even when it is left open, but its unfinished box
    // does not, hence s[0].
    QTest::newRow("cut in the cover's box: cover kept, box dropped")
        << cutBefore(full, "</container>", 4) << "p[2,1] s[0] t0 b0" << true;
    // The blank at the end of the marker keeps "<templatepageslist>" from matching, and the same
    // trick tells "<background " from "<backgrounds>". Entries are kept as soon as they are
    // complete.
    QTest::newRow("cut in the template list") << cutBefore(full, "<templatepage ", 2) << "p[2,1] s[1] t1 b0" << true;
    QTest::newRow("cut in the backgrounds") << cutBefore(full, "<background ", 2) << "p[2,1] s[1] t2 b1" << true;
    // Nothing of the content is missing, but without the end tag the file still counts as
    // truncated.
    QTest::newRow("cut before the album's end tag") << cutBefore(full, "</album>") << whole << true;
    // The last four bytes are "um>" and the line feed, so the file ends in "</alb".
    QTest::newRow("cut mid end tag") << full.left(full.size() - 4) << whole << true;
    // A syntax error has the same effect as a cut at that place: what was finished before it is
    // kept, and the flag is set.
    QTest::newRow("syntax error in a page")
        << QByteArray(full).replace("<paintZone left=\"10\"", "<paintZone left=10") << "p[] s[] t0 b0" << true;
    QTest::newRow("mismatched tag in a box")
        << QByteArray(full).replace("</border>", "</bordr>") << "p[] s[] t0 b0" << true;
    // What follows the album's end tag changes neither the result nor the flag.
    QTest::newRow("garbage after the album") << full + "garbage <<" << whole << false;
    QTest::newRow("empty file") << QByteArray() << "null" << false;
    QTest::newRow("blanks only") << QByteArray("  \n\n ") << "null" << false;
    QTest::newRow("plain text") << QByteArray("this is not an album") << "null" << false;
    // The length is given because the literal contains zero bytes, at which the plain constructor
    // would stop.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << "null" << false;
    QTest::newRow("no album element") << QByteArray("<?xml version=\"1.0\"?><root><page/></root>") << "null" << false;
    QTest::newRow("declaration only") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") << "null"
                                      << false;
    // The error comes before the album element, so the album that follows is not reached.
    QTest::newRow("broken before the album") << QByteArray("<root><a></b><album/></root>") << "null" << false;
}

void TstAlbumFile::brokenDocuments()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, truncated);
    // QFETCH names the variable after the column, so the expected value is saved before the
    // variable is handed to read for its result.
    const bool expectedTruncated = truncated;
    truncated = !expectedTruncated; // read must set it either way
    const std::unique_ptr<AlbumData> album = readDocument(document, &truncated);
    // When the document could not be written, the null album says nothing about the reader, so the
    // test ends with that failure alone.
    if (QTest::currentTestFailed())
        return;
    QTEST(shape(album.get()), "expectedShape");
    QCOMPARE(truncated, expectedTruncated);
    // Without the flag the same result.
    const std::unique_ptr<AlbumData> again = readDocument(document);
    QTEST(shape(again.get()), "expectedShape");
}

// A path that cannot be read gives null with the flag cleared, so a caller can tell it from a
// damaged album. The second call passes the flag as the first one left it.
void TstAlbumFile::unreadableFileIsNull()
{
    QTemporaryDir dir;
    bool truncated = true;
    QVERIFY(!AlbumFile::read(dir.filePath(QStringLiteral("missing.pmx")), &truncated));
    QVERIFY(!truncated);
    QVERIFY(!AlbumFile::read(dir.path(), &truncated)); // a folder
    QVERIFY(!truncated);
}

void TstAlbumFile::writeFailures_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("target is an existing folder") << "folder";
    QTest::newRow("parent is a file") << "parentFile";
    QTest::newRow("two folders missing") << "twoMissing";
}

// Each setup blocks the write in a different way and is then checked for side effects: whatever
// stood in the way must be as it was before.
void TstAlbumFile::writeFailures()
{
    QFETCH(QString, setup);
    QTemporaryDir dir;
    const auto album = fixtureAlbum();
    QString path;
    if (setup == "folder") {
        path = dir.filePath(QStringLiteral("album.pmx"));
        QVERIFY(QDir().mkdir(path));
        // The file inside shows afterwards that the folder was neither replaced nor emptied.
        QVERIFY(writeBytes(path + "/inside", "kept"));
    } else if (setup == "parentFile") {
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("parent")), "old content"));
        path = dir.filePath(QStringLiteral("parent/album.pmx"));
    } else {
        // Both a and b are missing. The writer makes one missing folder, as the next test shows,
        // but not a chain of them.
        path = dir.filePath(QStringLiteral("a/b/album.pmx"));
    }

    QVERIFY(!AlbumFile::write(path, album.get()));

    if (setup == "folder") {
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(readAll(path + "/inside"), QByteArray("kept"));
    } else if (setup == "parentFile") {
        QCOMPARE(readAll(dir.filePath(QStringLiteral("parent"))), QByteArray("old content"));
    } else {
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("a/b"))));
    }
    // The path itself is writable here, so the refusal comes from the null album.
    QVERIFY(!AlbumFile::write(dir.filePath(QStringLiteral("x.pmx")), nullptr));
}

void TstAlbumFile::writeCreatesOneMissingFolder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Nuevo/album.pmx"));
    const AlbumData empty;
    QVERIFY(AlbumFile::write(path, &empty));
    // Writing again replaces the whole content.
    const auto album = fixtureAlbum();
    QVERIFY(AlbumFile::write(path, album.get()));
    QCOMPARE(readAll(path), QByteArray(fixtureText));
    // Hidden entries are listed as well, so a temporary file left behind by the write would show
    // up.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("Nuevo"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("album.pmx")});
}

void TstAlbumFile::interruptedOverwriteKeepsOldFile_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("pages");
    // One large write past the limit, and a small album held in the write buffer until the
    // last flush, which then fails.
    QTest::newRow("large album past the size limit") << 64 * 1024 << 200;
    QTest::newRow("small album failing at the last flush") << 4096 << 3;
}

// A failed write must leave the previous album as it was. The failure has to happen in a child
// process, because the size limit applies to a whole process and would also hit the later tests
// here.
void TstAlbumFile::interruptedOverwriteKeepsOldFile()
{
    QFETCH(int, limit);
    QFETCH(int, pages);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("album.pmx"));
    AlbumData old;
    old.albumName = QStringLiteral("old");
    QVERIFY(AlbumFile::write(path, &old));
    const QByteArray before = readAll(path);
    // The old album must lie below the limit, so that the failure can come only from the new,
    // larger content.
    QVERIFY(before.size() < limit);

    // The child's write must report its failure.
    QCOMPARE(runWithFileSizeLimit({QString::fromLatin1(limitedWriteArgument), path, QString::number(pages)}, limit), 0);

    // The old bytes are compared in full, and the folder listing below shows that no half-written
    // file stays next to them.
    QCOMPARE(readAll(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("album.pmx")});
}

// Only a plain file name is copied into the album's folder. Names with a separator, a colon or a
// control character are refused, and so is a link that leads out of the source folder. An empty
// result means that no file may exist at the target.
void TstAlbumFile::backgroundCopies_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withSource");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QByteArray>("result"); // content at the album folder's name afterwards; empty: none
    QTest::addColumn<bool>("linkOutside");  // the source's entry is a link to a file outside it

    QTest::newRow("copied from the source") << "a.jpg" << true << false << QByteArray("new") << false;
    QTest::newRow("hidden name copied") << ".b.png" << true << false << QByteArray("new") << false;
    QTest::newRow("not over an existing file") << "a.jpg" << true << true << QByteArray("old") << false;
    QTest::newRow("no source folder: not copied") << "a.jpg" << false << false << QByteArray() << false;
    QTest::newRow("parent reference refused") << "../evil.jpg" << true << false << QByteArray() << false;
    QTest::newRow("subfolder refused") << "sub/a.jpg" << true << false << QByteArray() << false;
    QTest::newRow("backslash refused") << "sub\\a.jpg" << true << false << QByteArray() << false;
    QTest::newRow("colon refused") << "c:a.jpg" << true << false << QByteArray() << false;
    QTest::newRow("control character refused") << "a\nb.jpg" << true << false << QByteArray() << false;
    QTest::newRow("absolute path refused") << "/tmp/a.jpg" << true << false << QByteArray() << false;
    QTest::newRow("link out of the source refused") << "a.jpg" << true << false << QByteArray() << true;
}

void TstAlbumFile::backgroundCopies()
{
    QFETCH(QString, name);
    QFETCH(bool, withSource);
    QFETCH(bool, existing);
    QFETCH(QByteArray, result);
    QFETCH(bool, linkOutside);

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("style/src"));
    const QString albumFolder = dir.filePath(QStringLiteral("albums/a"));
    // The subfolder exists on both sides, so a missing folder cannot be what stops the copy of
    // sub/a.jpg.
    QVERIFY(QDir().mkpath(source + "/sub"));
    QVERIFY(QDir().mkpath(albumFolder + "/sub"));
    // Put the picture where an unsafe name would reach, so only the refusal keeps it from the album.
    const QString sourceFile = QDir::cleanPath(source + "/" + name);
    const QString target = QDir::cleanPath(albumFolder + "/" + name);
    QVERIFY(QDir().mkpath(QFileInfo(sourceFile).path()));
    QVERIFY(QDir().mkpath(QFileInfo(target).path()));
    if (linkOutside) {
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("private.txt")), "secret"));
        // The name itself is plain in this row, so only the place the link leads to can be the
        // reason for the refusal.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("private.txt")), sourceFile));
    } else {
        QVERIFY(writeBytes(sourceFile, "new"));
    }
    if (existing)
        QVERIFY(writeBytes(target, "old"));

    AlbumData album;
    // The writer copies from sourceFolder to albumFolder; with an empty sourceFolder it copies
    // nothing. The album file itself goes to the path passed to write.
    album.albumFolder = albumFolder;
    album.sourceFolder = withSource ? source : QString();
    album.backgrounds << name;
    const QString path = albumFolder + "/album.pmx";
    QVERIFY(AlbumFile::write(path, &album));

    if (result.isEmpty()) {
        QVERIFY(!QFileInfo::exists(target));
    } else {
        QCOMPARE(readAll(target), result);
    }
    // The element is written whatever became of the copy.
    std::unique_ptr<AlbumData> back(AlbumFile::read(path));
    QVERIFY(back);
    // A refused name stays in the album's list, so a reader of the list cannot take an entry as
    // proof that the picture is in the folder.
    QCOMPARE(back->backgrounds, QStringList{name});
}

void TstAlbumFile::charactersXmlCannotCarry_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readBack");

    const QChar high(0xD83D), low(0xDE00); // U+1F600 as a pair
    // The literal is split after the escape because b is a hexadecimal digit, and "\x01b" would be
    // read as one longer escape.
    QTest::newRow("control character") << QStringLiteral("a\x01" "b") << QStringLiteral("ab");
    QTest::newRow("vertical tab from a pasted text") << QStringLiteral("a\x0b" "b") << QStringLiteral("ab");
    QTest::newRow("noncharacter U+FFFE") << (QStringLiteral("a") + QChar(0xFFFE) + QStringLiteral("b")) << QStringLiteral("ab");
    // Half of a surrogate pair is no character and cannot be written as UTF-8. Only that half
    // goes, and the letters around it stay.
    QTest::newRow("lone high surrogate") << (QStringLiteral("a") + high + QStringLiteral("b")) << QStringLiteral("ab");
    QTest::newRow("lone low surrogate at the end") << (QStringLiteral("ab") + low) << QStringLiteral("ab");
    QTest::newRow("pair kept") << (QStringLiteral("a") + high + low) << (QStringLiteral("a") + high + low);
    QTest::newRow("tab and line feed kept") << QStringLiteral("a\tb\nc") << QStringLiteral("a\tb\nc");
}

// Such characters must cost only themselves, never the value or the rest of the album.
void TstAlbumFile::charactersXmlCannotCarry()
{
    QFETCH(QString, text);
    QFETCH(QString, readBack);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("album.pmx"));
    auto album = fixtureAlbum();
    album->albumName = text;
    ContainerData *box = album->pages[0]->containers[1];
    // The text reaches the file in three ways: as an album attribute, as an attribute of a text
    // box and as element content.
    box->textstring = text;
    album->pages[0]->containers[0]->imageOriginalName = text;
    QVERIFY(AlbumFile::write(path, album.get()));

    bool truncated = true;
    std::unique_ptr<AlbumData> back(AlbumFile::read(path, &truncated));
    QVERIFY(back);
    // A forbidden character in the file would stop the XML reader in the middle, so a clear flag
    // together with the full shape shows that it got to the end.
    QVERIFY(!truncated);
    QCOMPARE(shape(back.get()), QStringLiteral("p[2,1] s[1] t2 b2"));
    QCOMPARE(back->albumName, readBack);
    QCOMPARE(back->pages[0]->containers[1]->textstring, readBack);
    QCOMPARE(back->pages[0]->containers[0]->imageOriginalName, readBack);
    // The font attribute comes after the text in the same element, so it shows that the rest of
    // the element was read too.
    QCOMPARE(back->pages[0]->containers[1]->font.family(), QStringLiteral("Verdana"));
}

int main(int argc, char **argv)
{
    // The child is started with three arguments: the mode word, the path and the page count. This
    // is decided before QtTest sees the command line, which would take them for its own options
    // and test names.
    if (argc == 4 && qstrcmp(argv[1], limitedWriteArgument) == 0) {
        // The boxes hold a font, and Qt needs a QGuiApplication for fonts, so the child creates
        // one as well.
        QGuiApplication app(argc, argv);
        return limitedWriteChild(QString::fromLocal8Bit(argv[2]), atoi(argv[3]));
    }
    QGuiApplication app(argc, argv);
    TstAlbumFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_albumfile.moc"
