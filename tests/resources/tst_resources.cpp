// The compiled-in pictures and translations of one program (ASSET_PROGRAM: 1 designer, 2 Dokari,
// 4 Velanto), checked against the generator's own table so the two cannot drift apart.

#include "assettable.h"
#include "dokariresources.h"
#include "messageboxstyle.h"
#include "pelmoraresources.h"
#include "testfiles.h"
#include "velantoresources.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

#ifndef ASSET_PROGRAM
#error "ASSET_PROGRAM names the program whose resources this test checks"
#endif

namespace {

// One bit for each program, tested against the programs mask of an asset, so one picture can
// belong to several programs. Being constexpr, it also lets initTestCase choose its branch at
// compile time.
constexpr unsigned kProgram = ASSET_PROGRAM;

// Velanto holds its pictures one folder deeper than the other two programs.
QString resourcePath(const char* file)
{
    // A table name such as images/x.png becomes :/images/images/x.png for Velanto and
    // :/images/x.png for the other two.
    const QString name = QString::fromUtf8(file);
    return kProgram == assets::V ? QStringLiteral(":/images/") + name : QStringLiteral(":/") + name;
}

QString imagesRoot()
{
    return kProgram == assets::V ? QStringLiteral(":/images/images") : QStringLiteral(":/images");
}

QList<const assets::Asset*> programAssets()
{
    // The pointers lead into the static table, so they stay valid for the whole run and callers
    // delete nothing.
    QList<const assets::Asset*> list;
    for (const assets::Asset& a : assets::table)
        if (a.programs & kProgram)
            list << &a;
    return list;
}

// Looks only among the pictures of this program, so a picture that another program alone holds
// counts as not found and gives null.
const assets::Asset* findAsset(const QString& file)
{
    for (const assets::Asset& a : assets::table)
        if (QString::fromUtf8(a.file) == file && (a.programs & kProgram))
            return &a;
    return nullptr;
}

// The plain picture of a hover, selected or pressed twin, or an empty string for a plain one.
QString plainTwin(const QString& file)
{
    // The plain names are listed in order of preference. For images/aOn.png the stem is images/a,
    // so images/aOff.png is tried first and images/a.png second. The three endings exclude each
    // other, so their own order does not matter.
    struct Suffix { const char* twin; QStringList plain; };
    const Suffix suffixes[] = {
        {"Sel.png", {QStringLiteral(".png")}},
        {"_hover.png", {QStringLiteral("_normal.png"), QStringLiteral(".png")}},
        {"On.png", {QStringLiteral("Off.png"), QStringLiteral(".png")}},
    };
    for (const Suffix& s : suffixes) {
        const QString twin = QString::fromLatin1(s.twin);
        if (!file.endsWith(twin))
            continue;
        const QString stem = file.left(file.size() - twin.size());
        for (const QString& plain : s.plain)
            if (findAsset(stem + plain))
                return stem + plain;
        // The question mark is no file name but a marker. The data function keeps such a row, and
        // the test then fails with the name of the lonely twin, where an empty string would have
        // dropped it silently.
        return QStringLiteral("?");  // a twin without its plain picture
    }
    return QString();
}

}  // namespace

// The table supplies most of the rows, so a picture added there is tested without a change here.
// Tests that concern only the designer skip themselves for the other programs, or check that the
// resource is absent.
class TestResources : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pictureLoads_data();
    void pictureLoads();
    void holdsNothingBeyondTheTable();
    void twinsDifferFromTheirPlainPicture_data();
    void twinsDifferFromTheirPlainPicture();
    void designerAliasesAndAbsentPictures();
    void translationsLoad();
    void formTexts_data();
    void formTexts();
    void translationSourcesAreValid_data();
    void translationSourcesAreValid();
    void generatorIsDeterministic();
    void messageBoxStyleGivesTheDarkBox();
};

void TestResources::initTestCase()
{
    // Calling the registration again on top of the static one must be harmless.
    if constexpr (kProgram == assets::P)
        initPelmoraResources();
    else if constexpr (kProgram == assets::D)
        initDokariResources();
    else
        initVelantoResources();
    // An empty list would leave the loops over the table with nothing to check.
    QVERIFY(!programAssets().isEmpty());
}

void TestResources::pictureLoads_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // Each row bears the file's name, so a failure says at once which picture is wrong.
    for (const assets::Asset* a : programAssets())
        QTest::newRow(a->file) << resourcePath(a->file) << a->width << a->height;
}

void TestResources::pictureLoads()
{
    QFETCH(QString, path);
    QFETCH(int, width);
    QFETCH(int, height);
    QVERIFY2(QFile::exists(path), qPrintable(path));
    const QImage image(path);
    // The file can exist and still not decode, so a null image is checked apart from the missing
    // file, before the size is compared.
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), QSize(width, height));
    // something was drawn: not a fully transparent sheet
    bool drawn = false;
    // The conversion gives each pixel an alpha value whatever format the file had. A picture
    // without transparency becomes opaque and passes at its first pixel; only a sheet with alpha 0
    // throughout is searched to the end.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height() && !drawn; ++y)
        for (int x = 0; x < argb.width() && !drawn; ++x)
            drawn = qAlpha(argb.pixel(x, y)) != 0;
    QVERIFY2(drawn, qPrintable(path));
}

void TestResources::holdsNothingBeyondTheTable()
{
    // Comparing two sets works in both directions: a picture compiled in without a table entry
    // fails, and so does an entry without its picture.
    QSet<QString> expected;
    for (const assets::Asset* a : programAssets())
        expected.insert(resourcePath(a->file));
    QSet<QString> found;
    // The walk starts at the images folder, so translations and other resources outside it are not
    // counted as pictures.
    QDirIterator it(imagesRoot(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.insert(it.next());
    if (kProgram != assets::V) {
        // the designer's empty-box picture sits at the root
        if (QFile::exists(QStringLiteral(":/no-image.png")))
            found.insert(QStringLiteral(":/no-image.png"));
    }
    QCOMPARE(found, expected);
}

void TestResources::twinsDifferFromTheirPlainPicture_data()
{
    QTest::addColumn<QString>("twin");
    QTest::addColumn<QString>("plain");
    // A skip in the data function skips the test that belongs to it, so the other programs never
    // reach the comparison.
    if (kProgram != assets::P)
        QSKIP("only the designer has hover and selected pictures");
    for (const assets::Asset* a : programAssets()) {
        const QString file = QString::fromUtf8(a->file);
        const QString plain = plainTwin(file);
        // Plain pictures give an empty string and get no row. Twins without a plain picture give
        // the marker, which is not empty, so they do get one.
        if (!plain.isEmpty())
            QTest::newRow(a->file) << file << plain;
    }
}

void TestResources::twinsDifferFromTheirPlainPicture()
{
    QFETCH(QString, twin);
    QFETCH(QString, plain);
    // Comes before the pictures are loaded, so a missing partner is reported as such and not as an
    // image that failed to load.
    QVERIFY2(plain != QLatin1String("?"), qPrintable(twin + QStringLiteral(" has no plain picture")));
    const QImage a(QStringLiteral(":/") + twin);
    const QImage b(QStringLiteral(":/") + plain);
    QVERIFY(!a.isNull());
    QVERIFY(!b.isNull());
    // A hover or selected picture takes the place of the plain one, so the sizes must agree.
    // Images of different size would also count as different below and hide a twin with the same
    // drawing.
    QCOMPARE(a.size(), b.size());
    QVERIFY2(a != b, qPrintable(twin + QStringLiteral(" looks like ") + plain));
}

void TestResources::designerAliasesAndAbsentPictures()
{
    if (kProgram != assets::P)
        QSKIP("designer only");
    // ":images/x" and ":/images/x" are the same resource, ":no-image.png" the root one
    QVERIFY(!QImage(QStringLiteral(":images/qualityLow.png")).isNull());
    QCOMPARE(QImage(QStringLiteral(":images/visto.png")).size(), QSize(272, 17));
    QCOMPARE(QImage(QStringLiteral(":no-image.png")).size(), QSize(100, 100));
    // Names on this list must lead to nothing, neither a file nor a picture that loads. Adding one
    // of these pictures to the resources therefore fails here as well as in the comparison with
    // the table.
    for (const char* file : assets::absent) {
        const QString path = QStringLiteral(":/") + QString::fromUtf8(file);
        QVERIFY2(!QFile::exists(path), qPrintable(path));
        QVERIFY(QImage(path).isNull());
    }
}

void TestResources::translationsLoad()
{
    QTranslator es;
    QTranslator en;
    // The name is given without its ending, since QTranslator tries it with .qm added.
    const bool esLoaded = es.load(QStringLiteral(":/translations/lang_es"));
    const bool enLoaded = en.load(QStringLiteral(":/translations/lang_en"));
    if (kProgram != assets::P) {
        // Dokari and Velanto hold no catalogue: both loads fail and their texts show as written.
        QVERIFY(!esLoaded);
        QVERIFY(!enLoaded);
        return;
    }
    QVERIFY(esLoaded);
    QVERIFY(enLoaded);
    // The source texts are in two languages. The Spanish catalogue turns English sources into
    // Spanish and the English one turns Spanish sources into English, so a text already in the
    // right language may have no entry.
    QCOMPARE(es.translate("MainWindowClass", "Next Page"), QStringLiteral("Página siguiente"));
    QCOMPARE(en.translate("MainWindowClass", "Guardar"), QStringLiteral("Save"));
    QCOMPARE(en.translate("enviaramigo", "Cancelar"), QStringLiteral("Cancel"));
    // the catalogues know classes by their name without namespace, so Gui classes get nothing
    QVERIFY(es.translate("Gui::Menu", "Delete image").isEmpty());
    QVERIFY(!es.translate("Menu", "Delete image").isEmpty());
}

void TestResources::formTexts_data()
{
    QTest::addColumn<QString>("language");
    // The context is a QByteArray because translate takes plain characters. The rows must spell
    // the type out, as a bare literal would be stored as a QString and not fit the column.
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<QString>("source");
    // A null string means that the catalogue has no entry, in which case the program shows the
    // source text itself.
    QTest::addColumn<QString>("expected");
    if (kProgram != assets::P)
        QSKIP("only the designer has translations");
    // the forms' texts under the form's class name, as the generated forms look them up
    QTest::newRow("es FontChooser title") << "es" << QByteArray("FontChooser") << "Insert text container"
                                          << QStringLiteral("Insertar contenedor de texto");
    QTest::newRow("es FontChooser label") << "es" << QByteArray("FontChooser") << "Write text here"
                                          << QStringLiteral("Escribir texto aquí");
    QTest::newRow("es SetSize title") << "es" << QByteArray("SetSize") << "Dialog" << QStringLiteral("Diálogo");
    QTest::newRow("es SetSize size group")
        << "es" << QByteArray("SetSize") << "Please enter the desired size of the container"
        << QStringLiteral("Por favor, introduzca el tamaño deseado");
    QTest::newRow("es SetSize position group")
        << "es" << QByteArray("SetSize") << "Please enter the desired position of the container"
        << QStringLiteral("Por favor, introduce la posicion deseada para el contenedor");
    QTest::newRow("es SetSize rotation") << "es" << QByteArray("SetSize") << "Rotation"
                                         << QStringLiteral("Rotación");
    QTest::newRow("es SetSize lock") << "es" << QByteArray("SetSize") << "Locked container"
                                     << QStringLiteral("Contenedor bloqueado");
    QTest::newRow("es duplication title") << "es" << QByteArray("DuplicatePageDialog") << "Dialog"
                                          << QStringLiteral("Diálogo");
    QTest::newRow("es duplication label")
        << "es" << QByteArray("DuplicatePageDialog")
        << "Please select the destination page where you would like to copy the contents:"
        << QStringLiteral("Por favor, seleccione la página donde desea copiar el contenido:");
    QTest::newRow("en SetSize X") << "en" << QByteArray("SetSize") << "Eje X" << QStringLiteral("X-axis");
    QTest::newRow("en SetSize Y") << "en" << QByteArray("SetSize") << "Eje Y" << QStringLiteral("Y-axis");
    QTest::newRow("en SetSize rotate") << "en" << QByteArray("SetSize") << "Rotar" << QStringLiteral("Rotate");
    // texts shown as written: no entry, or the text itself
    QTest::newRow("es SetSize X as written") << "es" << QByteArray("SetSize") << "Eje X" << QString();
    // Here the entry exists and repeats its source, so the text itself is expected and not an
    // empty result as in the row above.
    QTest::newRow("en SetSize title") << "en" << QByteArray("SetSize") << "Dialog" << QStringLiteral("Dialog");
    QTest::newRow("es suffix") << "es" << QByteArray("SetSize") << QStringLiteral("º") << QStringLiteral("º");
    QTest::newRow("en FontChooser as written") << "en" << QByteArray("FontChooser") << "Write text here"
                                               << QString();
    // a form text belongs to its form: the same source under another context gets nothing
    QTest::newRow("es rotation elsewhere") << "es" << QByteArray("DuplicatePageDialog") << "Rotation"
                                           << QString();
}

void TestResources::formTexts()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, context);
    QFETCH(QString, source);
    QFETCH(QString, expected);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/translations/lang_") + language));
    // QTranslator reads source texts as UTF-8. This matters for the degree suffix, which takes two
    // bytes there and would not be found in another encoding.
    const QByteArray utf8 = source.toUtf8();
    QCOMPARE(translator.translate(context.constData(), utf8.constData()), expected);
}

void TestResources::translationSourcesAreValid_data()
{
    QTest::addColumn<QString>("file");
#ifndef PELMORA_TRANSLATIONS_DIR
    // The folder is defined only for a build that should read the sources; without it there is no
    // row and the test is skipped.
    QSKIP("the designer's test reads the translation sources");
#else
    QTest::newRow("es") << QStringLiteral(PELMORA_TRANSLATIONS_DIR "/lang_es.ts");
    QTest::newRow("en") << QStringLiteral(PELMORA_TRANSLATIONS_DIR "/lang_en.ts");
#endif
}

void TestResources::translationSourcesAreValid()
{
    QFETCH(QString, file);
    QFile f(file);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
    QXmlStreamReader xml(&f);
    int messages = 0;
    // Holds the name of the element opened last and is cleared at each end tag. Without the
    // clearing, the line breaks between elements would be taken for the text of the element before
    // them.
    QString element;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            element = xml.name().toString();
            if (element == QLatin1String("message"))
                ++messages;
            // A finished translation carries no type attribute, so the presence of a value is
            // enough to fail; the check does not look at which one it is.
            if (element == QLatin1String("translation"))
                QVERIFY2(xml.attributes().value(QLatin1String("type")).isEmpty(),
                         "an unfinished translation would be dropped by lrelease");
        } else if (xml.isCharacters() && element == QLatin1String("name")) {
            // The text of a name element is the context under which the messages that follow are
            // looked up.
            const QString context = xml.text().toString().trimmed();
            // A Gui class's full name or the entry function's context must never be served.
            QVERIFY2(!context.startsWith(QLatin1String("Gui::")), qPrintable(context));
            QVERIFY2(context != QLatin1String("Main"), qPrintable(context));
        } else if (xml.isEndElement()) {
            element.clear();
        }
    }
    // The loop also ends at a syntax error, so this check is what tells a broken file from one
    // that was read to its end.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // A well-formed file without messages would have passed everything above.
    QVERIFY(messages > 0);
}

void TestResources::generatorIsDeterministic()
{
#ifndef PELMORA_ASSETGEN_PATH
    QSKIP("the designer's test runs the generator");
#else
    QTemporaryDir first;
    QTemporaryDir second;
    QVERIFY(first.isValid());
    QVERIFY(second.isValid());
    // The generator runs twice into separate fresh folders, so the second run cannot pick up files
    // left by the first.
    for (const QTemporaryDir* dir : {&first, &second}) {
        QProcess gen;
        // The generator's error output goes to the test's own, so the reason for a failed run can
        // be read there.
        gen.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        gen.start(QStringLiteral(PELMORA_ASSETGEN_PATH), {dir->path()});
        // Also returns false when the program could not be started, so a wrong path fails here
        // too.
        QVERIFY(gen.waitForFinished(120000));
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        QCOMPARE(gen.exitStatus(), QProcess::NormalExit);
        QCOMPARE(gen.exitCode(), 0);
    }
    // Goes through the whole table and not just this program's part, since the generator's output
    // is compared for all programs at once.
    for (const assets::Asset& a : assets::table) {
        const QString file = QString::fromUtf8(a.file);
        const QByteArray one = TestFiles::readFile(first.filePath(file));
        const QByteArray two = TestFiles::readFile(second.filePath(file));
        // Two empty results would be equal as well, so the content is required before the
        // comparison.
        QVERIFY2(!one.isEmpty(), qPrintable(file));
        QVERIFY2(one == two, qPrintable(file + QStringLiteral(" differs between two runs")));
        if (a.programs & assets::P) {
            // and the build compiled exactly that picture in
            QVERIFY2(TestFiles::readFile(QStringLiteral(":/") + file) == one, qPrintable(file));
        }
    }

    // An output folder that cannot be made is a failure, not a silent success.
    QTemporaryDir blocked;
    QFile blocker(blocked.filePath(QStringLiteral("out")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    // Closing the file leaves it on disk, empty, and it disappears with the temporary folder. The
    // generator then finds an ordinary file under the name of its output folder.
    blocker.close();
    QProcess gen;
    gen.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    gen.start(QStringLiteral(PELMORA_ASSETGEN_PATH), {blocked.filePath(QStringLiteral("out"))});
    QVERIFY(gen.waitForFinished(120000));
    QVERIFY(gen.exitCode() != 0);
#endif
}

// Every program's boxes take the one style sheet: a dark box whose buttons keep their minimum size.
void TestResources::messageBoxStyleGivesTheDarkBox()
{
    const QString sheet = MessageBoxStyle::sheet();
    // A message box is a QDialog too, so a rule for QDialog reaches it.
    QVERIFY2(sheet.startsWith(QStringLiteral("QDialog {")), qPrintable(sheet));
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok);
    box.setText(QStringLiteral("x"));
    box.setStyleSheet(sheet);
    // The box is never shown, so it must be polished by hand before the style sheet changes its
    // palette.
    box.ensurePolished();
    // The colour is the dark grey #414141, the same value that the test of the print warnings
    // looks for in its box's style sheet.
    QCOMPARE(box.palette().color(QPalette::Window), QColor(0x41, 0x41, 0x41));
    QPushButton *ok = qobject_cast<QPushButton *>(box.button(QMessageBox::Ok));
    QVERIFY(ok);
    ok->ensurePolished();
    // The size hint is what a layout goes by, so a button with a text as short as "OK" still gets
    // at least 80 x 25.
    QVERIFY(ok->sizeHint().width() >= 80);
    QVERIFY(ok->sizeHint().height() >= 25);
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
