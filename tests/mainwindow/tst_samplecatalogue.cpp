/*
 * Walks the product and template folders of an assembled build and checks them against the sample
 * settings, style by style. For a style it ties three places together: the product description in
 * its folder, the matching entries in the settings, and the template folder with its album,
 * pictures and layouts. The helpers at the top parse XML, list folders and load pictures, and the
 * data-driven test calls them for one product type at a time. A second test opens the new-album
 * dialog on a temporary copy of the same folders and compares what it offers with the expected
 * styles.
 */
#include "albumdata.h"
#include "albumfile.h"
#include "containerdata.h"
#include "newalbumdialog.h"
#include "pagedata.h"
#include "storage.h"
#include "templatepagedata.h"
#include "ui_dialognewalbum.h"

#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QDomDocument>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "catalogfixture.h"

// The sample catalogue as the build assembles it in the programs' folder: every style can be
// created, every picture its files name was drawn.
namespace {

// The folder is fixed when the test is compiled. The catalogue checks read it in place, so the
// build must have filled it before the test runs.
const QString Programs = QStringLiteral(PELMORA_PROGRAMS_DIR);
// The sample settings as shipped: the copy in the programs' folder carries what runs of the
// designer struck from it.
const QString SampleConfig = QStringLiteral(PELMORA_SOURCE_ROOT "/data/config.cfg");

// QDomDocument is a shared handle, so returning it by value copies no tree.
QDomDocument document(const QString &path)
{
    QDomDocument doc;
    doc.setContent(CatalogFixture::readFile(path));
    return doc;
}

// Finds the tag at any depth, in document order. A tag that is absent gives an empty list, which
// is why callers take value(0) and get an empty string instead of an index error.
QStringList texts(const QDomDocument &doc, const QString &tag)
{
    QStringList list;
    const QDomNodeList nodes = doc.elementsByTagName(tag);
    for (int i = 0; i < nodes.size(); ++i)
        list << nodes.item(i).toElement().text();
    return list;
}

// Gives bare names sorted by name. A folder that does not exist gives an empty list, so a missing
// product type ends in the failed count at the end of productTypes.
QStringList subfolders(const QString &path)
{
    return QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Looks at the ordinary pages only; a text box on a special page does not count.
bool hasTextBox(const AlbumData *album)
{
    for (const PageData *page : album->pages)
        for (const ContainerData *box : page->containers)
            if (box->isText)
                return true;
    return false;
}

// Every picture a file of the style names must lie in the style's folder and load.
void checkPictures(const AlbumData *album, const QString &style, const QString &file)
{
    // Both page lists go into one list of borrowed pointers, so covers pass the same checks; the
    // album still owns the pages. A failed check leaves only this function, and the caller goes on
    // with the failure recorded.
    QList<const PageData *> pages(album->pages.begin(), album->pages.end());
    pages += QList<const PageData *>(album->specialPages.begin(), album->specialPages.end());
    for (const PageData *page : pages) {
        // An empty name means that the page has no picture. A null QImage covers both a missing
        // file and one that cannot be decoded.
        if (!page->backgroundImageFileName.isEmpty())
            QVERIFY2(!QImage(style + "/backgrounds/" + page->backgroundImageFileName).isNull(), qPrintable(file));
        for (const ContainerData *box : page->containers) {
            if (!box->border.isEmpty())
                QVERIFY2(!QImage(style + "/borders/" + box->border).isNull(), qPrintable(file));
            // The image of a box counts as a name in the cliparts folder only when the box is clip
            // art; other boxes' images are not looked up.
            if (box->isClipart)
                QVERIFY2(!QImage(style + "/cliparts/" + box->image).isNull(), qPrintable(file));
        }
    }
}

} // namespace

// QtTest pairs productTypes with productTypes_data by name and runs it once for each row.
class TstSampleCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void productTypes_data();
    void productTypes();
    void wizardOnTheSamples();
};

// The row's name and its value are the same word, which is also the folder's name under products,
// so a failure shows the folder concerned.
void TstSampleCatalogue::productTypes_data()
{
    QTest::addColumn<QString>("type");
    for (const char *type : {"albums", "lienzos", "tarjetas", "calendarios", "camisetas"})
        QTest::newRow(type) << QString::fromLatin1(type);
}

void TstSampleCatalogue::productTypes()
{
    QFETCH(QString, type);
    const QDomDocument config = document(SampleConfig);
    QVERIFY(!config.isNull());
    const QStringList styles = subfolders(Programs + "/products/" + type);
    int installed = 0;
    for (const QString &styleName : styles) {
        const QString folder = Programs + "/products/" + type + "/" + styleName;
        const QDomDocument info = document(folder + "/info.product");
        QVERIFY2(!info.isNull(), qPrintable(folder));
        QVERIFY(!texts(info, "descripcion").value(0).isEmpty());
        const QDomElement product = info.elementsByTagName("product").item(0).toElement();
        // An absent or non-numeric attribute converts to 0 and fails here. A missing maxPages also
        // reads as 0 and then fails the comparison with minPages below.
        QVERIFY(product.attribute("minPages").toInt() > 0);
        QVERIFY(product.attribute("minPages").toInt() <= product.attribute("maxPages").toInt());
        QVERIFY(product.attribute("incremento").toInt() > 0);

        // The creation opens the template under the style's name.
        const QString t = texts(info, "template").value(0);
        // The template name is the folder's name in lower case: a folder Boda needs the text boda.
        // The same text finds the settings entry and the template folder further down.
        QCOMPARE(t, styleName.toLower());
        QString preview;
        const QDomNodeList entries = config.elementsByTagName("template");
        for (int i = 0; i < entries.size(); ++i)
            if (entries.item(i).toElement().attribute("nameID") == t)
                preview = entries.item(i).toElement().attribute("PreviewImage");
        // The preview stays empty when no entry has this nameID and also when the entry lacks
        // PreviewImage, so one check covers both.
        QVERIFY2(!preview.isEmpty(), qPrintable(t));
        QVERIFY(!QImage(folder + "/" + preview).isNull());
        bool priced = false;
        const QDomNodeList products = config.elementsByTagName("product");
        // The price entry is matched with the style's name in its own case, unlike the lower-case
        // nameID above.
        for (int i = 0; i < products.size(); ++i)
            priced |= products.item(i).toElement().attribute("idProducto") == styleName;
        QVERIFY2(priced, qPrintable(styleName));

        const QString style = Programs + "/templates/" + t;
        // A style may be on offer without its template; then only its product half is checked and
        // it does not count as installed.
        if (!QFileInfo::exists(style))
            continue;
        ++installed;
        QVERIFY(!QImage(style + "/" + preview).isNull());
        // The caller owns what read returns, and a null result is a failed read, so it is checked
        // before use.
        std::unique_ptr<AlbumData> album(AlbumFile::read(style + "/template.pmd"));
        QVERIFY2(album, qPrintable(style));
        QVERIFY(!album->pages.isEmpty());
        QCOMPARE(album->specialPages.size(), 1);
        QCOMPARE(album->specialPages.first()->pageMode, 1);
        QVERIFY(!album->templatePages.isEmpty());
        // A template page points to its layout by number, so each layoutid must equal the
        // referenceNumber of some ordinary page.
        for (const TemplatePageData *tp : album->templatePages) {
            bool found = false;
            for (const PageData *page : album->pages)
                found |= page->referenceNumber == tp->layoutid;
            QVERIFY2(found, qPrintable(QString::number(tp->layoutid)));
        }
        QVERIFY(album->backgrounds.size() >= 2);
        for (const QString &bg : album->backgrounds)
            QVERIFY(!QImage(style + "/backgrounds/" + bg).isNull());
        checkPictures(album.get(), style, "template.pmd");
        QVERIFY(!QDir(style + "/borders").isEmpty());
        QVERIFY(!QDir(style + "/cliparts").isEmpty());

        // Layouts: "Todas" holds them directly, every other category in "texto" and "notexto".
        const QStringList categories = subfolders(style + "/layouts");
        QVERIFY(categories.contains("Todas"));
        QVERIFY(categories.contains("portadas"));
        QVERIFY(categories.size() >= 3);
        for (const QString &category : categories) {
            const QString base = style + "/layouts/" + category;
            // The single empty part stands for the category's own folder. For portadas the loop
            // visits portadas/texto and portadas/notexto instead.
            const QStringList parts = category == "Todas" ? QStringList{QString()} : QStringList{"texto", "notexto"};
            for (const QString &part : parts) {
                const QString dir = part.isEmpty() ? base : base + "/" + part;
                const QStringList files = QDir(dir).entryList({"*.pmp"}, QDir::Files);
                QVERIFY2(!files.isEmpty(), qPrintable(dir));
                for (const QString &file : files) {
                    std::unique_ptr<AlbumData> layout(AlbumFile::read(dir + "/" + file));
                    QVERIFY2(layout && !layout->pages.isEmpty(), qPrintable(file));
                    // Todas mixes layouts with and without text, so the text rule applies only
                    // inside the two subfolders.
                    if (!part.isEmpty())
                        QCOMPARE(hasTextBox(layout.get()), part == "texto");
                    checkPictures(layout.get(), style, file);
                }
            }
        }
    }
    QVERIFY2(installed >= 2, qPrintable(type));
}

// The wizard on a copy of the assembled folder: the album styles, one left to download.
void TstSampleCatalogue::wizardOnTheSamples()
{
    // The dialog gets its own copy, so whatever it changes stays out of the built folder.
    QTemporaryDir programs;
    for (const char *folder : {"products", "templates"}) {
        QVERIFY(QDir(programs.path()).mkdir(folder));
        QVERIFY(Storage::copyFolder(Programs + "/" + folder, programs.filePath(folder)));
    }
    QVERIFY(QFile::copy(SampleConfig, programs.filePath("config.cfg")));
    // Declared after the temporary folder, so the dialog is destroyed before the folder is
    // removed.
    Gui::NewAlbumDialog dialog(nullptr, programs.path());
    QStringList styles;
    for (int i = 0; i < dialog.form()->cmbTipo->count(); ++i)
        styles << dialog.form()->cmbTipo->itemText(i);
    // The order counts too. The suffix marks the style whose template is not installed.
    QCOMPARE(styles, (QStringList{"Boda", "Viaje", "Aniversario (descargar)"}));
    QVERIFY(dialog.form()->btnOk->isEnabled());
    QCOMPARE(dialog.form()->cmbPags->itemText(0), QStringLiteral("20"));
    QCOMPARE(dialog.currentTip(), 1);
    QVERIFY(dialog.settings().basePrice > 0);
}

// The dialog is a widget, so the main function made here has to create a QApplication.
QTEST_MAIN(TstSampleCatalogue)
#include "tst_samplecatalogue.moc"
