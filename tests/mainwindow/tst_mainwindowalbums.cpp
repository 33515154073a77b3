#include "albumdata.h"
#include "albumfile.h"
#include "container.h"
#include "containerdata.h"
#include "copymaker.h"
#include "dialogs.h"
#include "helpdialog.h"
#include "mainwindow.h"
#include "newalbumdialog.h"
#include "page.h"
#include "pagedata.h"
#include "pagesequence.h"
#include "platform.h"
#include "scene.h"
#include "sceneitem.h"
#include "thumbermodel.h"
#include "storage.h"
#include "timing.h"
#include "ui_dialognewalbum.h"

#include <pelmoraresources.h>

#include <QComboBox>
#include <QGraphicsView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

#include <sys/stat.h>

#include "catalogfixture.h"

using namespace CatalogFixture;

// The album life cycle of the main window over the sample catalogue: creation from the wizard,
// the name and style checks, the replace question, opening, saving and autosave.
namespace {

const QString SampleProgramsFolder = QStringLiteral(PELMORA_PROGRAMS_DIR);

struct Asked
{
    QString title;
    QString text;
};

std::unique_ptr<AlbumData> readAlbum(const QString &path)
{
    return std::unique_ptr<AlbumData>(AlbumFile::read(path));
}

// What is wrong with a damaged copy of a saved album.
enum class Damage {
    CoverMode,        // the cover's page mode (the value column)
    PageMode,         // an ordinary page's page mode
    NoCover,
    NoPages,
    PageSize,         // both sides of the page (the value column)
    BoxSize,          // both sides of a picture box (the value column)
    ManyPages,        // this many pages (the value column)
    MissingPicture,   // a box names a picture the album does not hold
    LinkedPicture,    // a box's picture is a link to a file outside the album
    PipePicture,      // a box's picture is a named pipe
    PipeBackground,   // a page's background and the album's background list name a named pipe
    PipeInBackgrounds, // the backgrounds folder holds a named pipe under another case of the name
    PipeAlbumFile,    // the album file itself is a named pipe
};

bool makePipe(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// The first box of the first page that is neither text nor clipart.
ContainerData *firstPictureBox(AlbumData *album)
{
    for (ContainerData *box : std::as_const(album->pages.first()->containers))
        if (!box->isText && !box->isClipart)
            return box;
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Damage)

class TstMainWindowAlbums : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString m_programs;
    QString m_albums;
    // What the wizard's run does, for each wizard in turn; without one the wizard just returns.
    QList<std::function<void(Gui::NewAlbumDialog *)>> m_wizards;
    // Answers to the styled boxes in turn (QMessageBox::No when none is left).
    QList<int> m_answers;
    QList<Asked> m_asked;
    QString m_openFile;
    QString m_saveFile;
    QList<int> m_exits;
    // The program's ends are recorded for the whole run of these tests.
    std::unique_ptr<Gui::MainWindow::ScopedEnds> m_ends;

    void resetCatalogue()
    {
        QDir(m_programs).removeRecursively();
        QVERIFY(QDir().mkpath(m_programs));
        for (const char *folder : {"products", "templates"}) {
            QVERIFY(QDir(m_programs).mkdir(folder));
            QVERIFY(Storage::copyFolder(SampleProgramsFolder + "/" + folder, m_programs + "/" + folder));
        }
        // As shipped: the programs' folder's copy carries what earlier runs struck from it.
        QVERIFY(QFile::copy(QStringLiteral(PELMORA_SOURCE_ROOT "/data/config.cfg"), m_programs + "/config.cfg"));
    }

    QStringList titles() const
    {
        QStringList list;
        for (const Asked &a : m_asked)
            list << a.title;
        return list;
    }

    // A wizard run that names the album, picks the style and the page count, and presses OK.
    static std::function<void(Gui::NewAlbumDialog *)> create(const QString &name, const QString &style = "Viaje",
                                                            const QString &pages = "20")
    {
        return [=](Gui::NewAlbumDialog *wizard) {
            Ui::DialogNewAlbum *form = wizard->form();
            form->txtName->setText(name);
            form->cmbTipo->setCurrentText(style);
            form->cmbPags->setCurrentText(pages);
            form->btnOk->click();
        };
    }

    // The window's construction runs the first wizard.
    std::unique_ptr<Gui::MainWindow> window(std::function<void(Gui::NewAlbumDialog *)> first)
    {
        m_wizards = {std::move(first)};
        return std::make_unique<Gui::MainWindow>();
    }

    QStringList albumFolders() const
    {
        return QDir(m_albums).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void createsAnAlbumFromASampleStyle();
    void refusedNames_data();
    void refusedNames();
    void pageCountGivingNoPageIsRefused_data();
    void pageCountGivingNoPageIsRefused();
    void replaceQuestion();
    void styleChecksKeepTheOpenAlbum_data();
    void styleChecksKeepTheOpenAlbum();
    void failedCreationKeepsTheOpenAlbum_data();
    void failedCreationKeepsTheOpenAlbum();
    void reopensAnAlbum();
    void unreadableAlbumKeepsTheOpenOne();
    void damagedAlbumKeepsTheOpenOne_data();
    void damagedAlbumKeepsTheOpenOne();
    void openAsksAfterACancelledWizard();
    void failedSaveInTheQuestionStops();
    void placedPhotosAreOneEntryPerPlacement();
    void failedSavesAreReported();
    void autosave();
    void saveAsWithoutFilePath();
    void compatibilityWarningSavesTheOpenAlbum_data();
    void compatibilityWarningSavesTheOpenAlbum();
    void albumWithoutCopiesShowsTheirProgress();
};

void TstMainWindowAlbums::initTestCase()
{
    initPelmoraResources();
    // The questions in the Spanish the designer shows on a Spanish system.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    QVERIFY(m_root.isValid());
    m_programs = m_root.filePath("programs");
    qputenv("USERPROFILE", m_root.filePath("profile").toUtf8());
    QVERIFY(QDir().mkpath(m_root.filePath("profile")));
    m_albums = Storage::userDataPath("albums");
    Platform::setProgramsDir(m_programs);
    Gui::timing().autosaveMs = 200;

    Gui::Dialogs::setExecHook([this](QDialog *dialog) {
        if (auto *wizard = qobject_cast<Gui::NewAlbumDialog *>(dialog)) {
            if (!m_wizards.isEmpty())
                m_wizards.takeFirst()(wizard);
            return 0;
        }
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            m_asked << Asked{box->windowTitle(), box->text()};
            return m_answers.isEmpty() ? int(QMessageBox::No) : m_answers.takeFirst();
        }
        return 0;
    });
    Gui::Dialogs::setMessageHook([this](QWidget *, QMessageBox::Icon, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons) {
        m_asked << Asked{title, text};
        return QMessageBox::Ok;
    });
    Gui::Dialogs::setOpenFileHook([this](QWidget *, const QString &, const QString &, const QString &) { return m_openFile; });
    Gui::Dialogs::setSaveFileHook([this](QWidget *, const QString &, const QString &, const QString &) { return m_saveFile; });
    m_ends = std::make_unique<Gui::MainWindow::ScopedEnds>(Gui::MainWindow::ExitFunction(),
                                                           [this](int code) { m_exits << code; });
}

void TstMainWindowAlbums::cleanupTestCase()
{
    m_ends.reset();
    Gui::Dialogs::resetHooks();
}

void TstMainWindowAlbums::init()
{
    resetCatalogue();
    QDir(m_albums).removeRecursively();
    QVERIFY(QDir().mkpath(m_albums));
    m_wizards.clear();
    m_answers.clear();
    m_asked.clear();
    m_openFile.clear();
    m_saveFile.clear();
    m_exits.clear();
}

void TstMainWindowAlbums::cleanup()
{
    QDir::setCurrent(m_root.path());
}

// The road of a new album: folders, file, title, cover first, tip 1, the wizard gone.
void TstMainWindowAlbums::createsAnAlbumFromASampleStyle()
{
    auto w = window(create("Verano"));
    const QString folder = m_albums + "/verano";
    QVERIFY(QFileInfo(folder + "/album.pmx").isFile());
    for (const char *sub : {"galleries", "containers/snapshoot", "backgrounds", "borders", "cliparts",
                            "layouts/Todas", "layouts/portadas/texto"})
        QVERIFY2(QFileInfo(folder + "/" + sub).isDir(), sub);
    QVERIFY(QFileInfo(folder + "/template.pmd").isFile());
    QVERIFY(QFileInfo(folder + "/backgrounds/snapshoot/fondo_viaje_1.jpg").isFile());

    std::unique_ptr<AlbumData> album = readAlbum(folder + "/album.pmx");
    QVERIFY(album);
    QCOMPARE(album->pages.size(), 10); // 20 printed pages
    QCOMPARE(album->specialPages.size(), 1);
    QCOMPARE(album->minPages, 20);
    QCOMPARE(album->maxPages, 60);
    QCOMPARE(album->albumName, QStringLiteral("verano"));
    // The template pages 1, 2, 3 in turn: backgrounds of 1 and 3, the colour of 2.
    QCOMPARE(album->pages.at(0)->backgroundImageFileName, QStringLiteral("fondo_viaje_1.jpg"));
    QCOMPARE(album->pages.at(1)->backgroundImageFileName, QString());
    QCOMPARE(album->pages.at(1)->backgroundColor, QColor("#7fb3d5"));
    QCOMPARE(album->pages.at(2)->backgroundImageFileName, QStringLiteral("fondo_viaje_2.jpg"));
    QCOMPARE(album->pages.at(3)->backgroundImageFileName, QStringLiteral("fondo_viaje_1.jpg"));
    QCOMPARE(album->pages.at(2)->containers.size(), 3);

    QCOMPARE(w->windowTitle(), QStringLiteral("Pelmora - verano"));
    QVERIFY(w->pageSequence());
    QCOMPARE(w->pageSequence()->currentIndex(), -1);
    QCOMPARE(w->pageSequence()->filePath(), folder + "/album.pmx");
    QCOMPARE(QDir::currentPath(), folder);
    QVERIFY(!w->newAlbumDialog());
    QVERIFY(w->currentTip());
    QCOMPARE(w->currentTip()->currentPage(), 1);
    QVERIFY(!readFile(m_programs + "/config.cfg").contains("<modal>1</modal>"));
    QVERIFY(m_asked.isEmpty());
}

void TstMainWindowAlbums::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::newRow("empty") << "" << "El álbum no tiene nombre";
    QTest::newRow("dot") << "." << "Nombre incorrecto";
    QTest::newRow("dot dot") << ".." << "Nombre incorrecto";
    QTest::newRow("slash") << "../fuera" << "Nombre incorrecto";
    QTest::newRow("backslash") << "a\\b" << "Nombre incorrecto";
    QTest::newRow("colon") << "a:b" << "Nombre incorrecto";
    QTest::newRow("control character") << "a\tb" << "Nombre incorrecto";
    QTest::newRow("question mark") << "que?" << "Nombre incorrecto";
    QTest::newRow("euro") << "5€" << "Nombre incorrecto";
    QTest::newRow("quote") << "a\"b" << "Nombre incorrecto";
}

// A refused name is said before any folder is touched; the wizard stays for another try.
void TstMainWindowAlbums::refusedNames()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QVERIFY(QDir().mkpath(m_root.filePath("profile/Pelmora/fuera")));
    bool wizardOpen = false;
    auto w = window([&](Gui::NewAlbumDialog *wizard) {
        create(name)(wizard);
        wizardOpen = !wizard->isHidden() || !wizard->isVisible();
    });
    QCOMPARE(titles(), QStringList{title});
    if (title == "Nombre incorrecto")
        QCOMPARE(m_asked.first().text,
                 QStringLiteral("El nombre itroducido contiene caracteres especiales del tipo: "
                                "|,@,#,~,€,¬,?,¿,=,),(,/,&,%,$,·,\",!,),\\ \n"
                                " Evite utilizar estos caracteres para nombrar su album."));
    QVERIFY(wizardOpen);
    QVERIFY(albumFolders().isEmpty());
    QVERIFY(QDir(m_root.filePath("profile/Pelmora/fuera")).isEmpty());
    QVERIFY(!w->pageSequence());
    QVERIFY(w->newAlbumDialog()); // the window still holds its wizard
}

void TstMainWindowAlbums::pageCountGivingNoPageIsRefused_data()
{
    QTest::addColumn<QStringList>("counts");
    QTest::newRow("empty list") << QStringList{};
    QTest::newRow("one printed page") << QStringList{"1"};
    QTest::newRow("not a number") << QStringList{"veinte"};
}

// A page count that gives no album page makes no album and touches no folder.
void TstMainWindowAlbums::pageCountGivingNoPageIsRefused()
{
    QFETCH(QStringList, counts);
    auto w = window([&](Gui::NewAlbumDialog *wizard) {
        wizard->form()->txtName->setText("paginas");
        wizard->form()->cmbPags->clear();
        wizard->form()->cmbPags->addItems(counts);
        wizard->form()->btnOk->click();
    });
    QCOMPARE(titles(), QStringList{"Número de páginas incorrecto"});
    QVERIFY(albumFolders().isEmpty());
    QVERIFY(!w->pageSequence());
}

// No keeps the old album and the wizard; Yes replaces the old album.
void TstMainWindowAlbums::replaceQuestion()
{
    auto w = window(create("doble"));
    const QString folder = m_albums + "/doble";
    QVERIFY(writeFile(folder + "/galleries/mine.jpg", "a photo"));

    // Save question: No; replace question: No.
    m_answers = {QMessageBox::No, QMessageBox::No};
    QString nameAfter;
    m_wizards = {[&](Gui::NewAlbumDialog *wizard) {
        create("Doble")(wizard);
        nameAfter = wizard->form()->txtName->text();
    }};
    w->NewFromTemplate();
    QCOMPARE(titles(), (QStringList{"Guardar cambios", "Este álbum ya existe"}));
    QCOMPARE(nameAfter, QString());
    QCOMPARE(readFile(folder + "/galleries/mine.jpg"), QByteArray("a photo"));
    QVERIFY(w->newAlbumDialog());

    // Yes: the folder goes and the album is made afresh.
    m_asked.clear();
    m_answers = {QMessageBox::No, QMessageBox::Yes};
    m_wizards = {create("doble", "Boda")};
    w->NewFromTemplate();
    QCOMPARE(titles(), (QStringList{"Guardar cambios", "Este álbum ya existe"}));
    QVERIFY(!QFileInfo::exists(folder + "/galleries/mine.jpg"));
    QVERIFY(QFileInfo(folder + "/album.pmx").isFile());
    QVERIFY(QFileInfo(folder + "/backgrounds/fondo_boda_1.jpg").isFile());
    QCOMPARE(w->windowTitle(), QStringLiteral("Pelmora - doble"));
}

void TstMainWindowAlbums::styleChecksKeepTheOpenAlbum_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QByteArray>("templateContent"); // written over Viaje's template when set
    QTest::addColumn<QString>("title");
    QTest::newRow("style not installed") << "Aniversario (descargar)" << QByteArray() << "Template not found";
    QTest::newRow("unreadable template") << "Viaje" << QByteArray("not an album") << "Template not found";
    QTest::newRow("no style") << "" << QByteArray() << "No template selected";
}

// A missing or unreadable template is found before the replace question and before the open
// album closes: the open album stays open and whole, nothing new is created.
void TstMainWindowAlbums::styleChecksKeepTheOpenAlbum()
{
    QFETCH(QString, style);
    QFETCH(QByteArray, templateContent);
    QFETCH(QString, title);
    auto w = window(create("primero"));
    PageSequence *open = w->pageSequence();
    QVERIFY(open);
    const QByteArray before = readFile(m_albums + "/primero/album.pmx");
    if (!templateContent.isEmpty())
        QVERIFY(writeFile(m_programs + "/templates/viaje/template.pmd", templateContent));

    m_answers = {QMessageBox::No};
    Gui::MainWindow *window = w.get();
    m_wizards = {[&](Gui::NewAlbumDialog *wizard) {
        wizard->form()->txtName->setText("primero"); // would ask to replace
        if (style.isEmpty())
            wizard->form()->cmbTipo->clear();
        else
            wizard->form()->cmbTipo->setCurrentText(style);
        QCOMPARE(wizard->form()->cmbTipo->currentText(), style);
        // The button of a style not installed is off; the creation still refuses it.
        window->slotSelectTemplateAccepted();
    }};
    w->NewFromTemplate();
    QCOMPARE(titles(), (QStringList{"Guardar cambios", title}));
    QCOMPARE(w->pageSequence(), open);
    QCOMPARE(w->windowTitle(), QStringLiteral("Pelmora - primero"));
    QCOMPARE(readFile(m_albums + "/primero/album.pmx"), before);
    QCOMPARE(albumFolders(), QStringList{"primero"});
}

void TstMainWindowAlbums::failedCreationKeepsTheOpenAlbum_data()
{
    QTest::addColumn<bool>("folderRefused");
    QTest::addColumn<QString>("title");
    // A link that leads nowhere: no album of that name exists, and no folder can be made there.
    QTest::newRow("album folder cannot be made") << true << "Nombre incorrecto";
    // The style holds a folder where the album file goes.
    QTest::newRow("album file cannot be written") << false << "Guardar álbum";
}

// A creation that fails once the open album's question was asked leaves that album open and
// whole, and the wizard on show for another try; no half-made album is left.
void TstMainWindowAlbums::failedCreationKeepsTheOpenAlbum()
{
    QFETCH(bool, folderRefused);
    QFETCH(QString, title);
    auto w = window(create("primero"));
    PageSequence *open = w->pageSequence();
    QVERIFY(open);
    const QString folder = m_albums + "/segundo";
    if (folderRefused)
        QVERIFY(QFile::link(m_root.filePath("nowhere"), folder));
    else
        QVERIFY(QDir().mkpath(m_programs + "/templates/viaje/album.pmx"));

    m_answers = {QMessageBox::No};
    bool shownAgain = false;
    m_wizards = {[&](Gui::NewAlbumDialog *wizard) {
        create("segundo")(wizard);
        shownAgain = wizard->isVisible();
    }};
    w->NewFromTemplate();
    QCOMPARE(titles(), (QStringList{"Guardar cambios", title}));
    QVERIFY(shownAgain);
    QCOMPARE(w->pageSequence(), open);
    QCOMPARE(w->windowTitle(), QStringLiteral("Pelmora - primero"));
    QCOMPARE(QDir::currentPath(), m_albums + "/primero");
    QVERIFY(w->newAlbumDialog());
    QCOMPARE(albumFolders(), QStringList{"primero"});
    QVERIFY(w->SaveAlbum());
}

// An album file opens into the window; its own folder becomes the current one.
void TstMainWindowAlbums::reopensAnAlbum()
{
    auto w = window(create("uno"));
    w.reset();
    // Elsewhere, with another file name: the title carries the file's name.
    const QString other = m_root.filePath("elsewhere/viaje.pmx");
    QVERIFY(QDir().mkpath(m_root.filePath("elsewhere")));
    QVERIFY(QFile::copy(m_albums + "/uno/album.pmx", other));

    m_openFile = m_albums + "/uno/album.pmx";
    w = window([this](Gui::NewAlbumDialog *wizard) { wizard->form()->btnOpen->click(); });
    QVERIFY(w->pageSequence());
    QCOMPARE(w->windowTitle(), QStringLiteral("Pelmora - uno"));
    QCOMPARE(QDir::currentPath(), m_albums + "/uno");
    QCOMPARE(w->pageSequence()->pageCount(), 10);
    QCOMPARE(w->pageSequence()->currentIndex(), -1);
    QCOMPARE(w->pageSequence()->specialPages().first()->rect().width(), qreal(1320));
    QVERIFY(!w->newAlbumDialog());
    QVERIFY(m_asked.isEmpty()); // the first wizard asks no save question

    m_openFile = other;
    m_answers = {QMessageBox::No};
    w->LoadAlbum();
    QCOMPARE(w->windowTitle(), QStringLiteral("Pelmora - viaje.pmx"));
    QCOMPARE(QDir::currentPath(), m_root.filePath("elsewhere"));
    QCOMPARE(w->pageSequence()->album()->albumName, QStringLiteral("elsewhere"));

    // A cancelled dialog opens nothing.
    PageSequence *open = w->pageSequence();
    m_openFile.clear();
    m_answers = {QMessageBox::No};
    w->LoadAlbum();
    QCOMPARE(w->pageSequence(), open);
}

// An unreadable file is said, and the open album stays as it was.
void TstMainWindowAlbums::unreadableAlbumKeepsTheOpenOne()
{
    auto w = window(create("dos"));
    PageSequence *open = w->pageSequence();
    const QString broken = m_root.filePath("broken.pmx");
    QVERIFY(writeFile(broken, "garbage"));
    const QString coverless = m_root.filePath("coverless.pmx");
    QVERIFY(writeFile(coverless, "<album><page referenceNumber=\"1\"/></album>"));
    for (const QString &path : {broken, coverless, m_root.filePath("missing.pmx")}) {
        m_asked.clear();
        m_openFile = path;
        m_answers = {QMessageBox::No};
        w->LoadAlbum();
        QCOMPARE(titles(), (QStringList{"Guardar cambios", "Abrir álbum"}));
        QCOMPARE(w->pageSequence(), open);
        QCOMPARE(w->windowTitle(), QStringLiteral("Pelmora - dos"));
        QCOMPARE(QDir::currentPath(), m_albums + "/dos");
    }

    // From the wizard: the wizard stays for another choice.
    m_asked.clear();
    m_openFile = broken;
    m_answers = {QMessageBox::No};
    bool stillThere = false;
    m_wizards = {[&](Gui::NewAlbumDialog *wizard) {
        wizard->form()->btnOpen->click();
        stillThere = w->newAlbumDialog() == wizard;
    }};
    w->NewFromTemplate();
    QVERIFY(stillThere);
    QCOMPARE(w->pageSequence(), open);
}

void TstMainWindowAlbums::damagedAlbumKeepsTheOpenOne_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("opens");
    QTest::newRow("cover page mode 0") << Damage::CoverMode << 0 << false;
    QTest::newRow("cover page mode 2") << Damage::CoverMode << 2 << false;
    QTest::newRow("cover page mode -1") << Damage::CoverMode << -1 << false;
    QTest::newRow("page mode 0 on a page") << Damage::PageMode << 0 << true;
    QTest::newRow("page mode 2 on a page") << Damage::PageMode << 2 << true;
    QTest::newRow("page mode -1 on a page") << Damage::PageMode << -1 << true;
    QTest::newRow("no cover") << Damage::NoCover << 0 << false;
    QTest::newRow("no pages") << Damage::NoPages << 0 << false;
    QTest::newRow("negative size") << Damage::PageSize << -1320 << false;
    QTest::newRow("zero size") << Damage::PageSize << 0 << false;
    QTest::newRow("huge size") << Damage::PageSize << 2000000000 << false;
    QTest::newRow("negative box size") << Damage::BoxSize << -300 << true;
    QTest::newRow("huge box size") << Damage::BoxSize << 2000000000 << true;
    QTest::newRow("huge page count") << Damage::ManyPages << 100000 << false;
    QTest::newRow("box naming a missing picture") << Damage::MissingPicture << 0 << true;
    QTest::newRow("box naming a linked picture") << Damage::LinkedPicture << 0 << true;
    QTest::newRow("box naming a named pipe") << Damage::PipePicture << 0 << true;
    QTest::newRow("background naming a named pipe") << Damage::PipeBackground << 0 << true;
    QTest::newRow("backgrounds folder holding a named pipe") << Damage::PipeInBackgrounds << 0 << true;
    QTest::newRow("album file a named pipe") << Damage::PipeAlbumFile << 0 << false;
}

// A copy of a real saved album, damaged: opening it never crashes or hangs; what cannot be
// opened is said with "Abrir álbum", and the open album stays open and whole.
void TstMainWindowAlbums::damagedAlbumKeepsTheOpenOne()
{
    QFETCH(Damage, damage);
    QFETCH(int, value);
    QFETCH(bool, opens);
    auto w = window(create("abierto"));
    QVERIFY(w->pageSequence());
    const QString damaged = m_albums + "/danado";
    QVERIFY(QDir().mkpath(damaged));
    QVERIFY(Storage::copyFolder(m_albums + "/abierto", damaged));
    const QString file = damaged + "/album.pmx";
    std::unique_ptr<AlbumData> album = readAlbum(file);
    QVERIFY(album && !album->pages.isEmpty() && !album->specialPages.isEmpty());
    ContainerData *box = firstPictureBox(album.get());
    QVERIFY(box);
    switch (damage) {
    case Damage::CoverMode:
        album->specialPages.first()->pageMode = value;
        break;
    case Damage::PageMode:
        album->pages.first()->pageMode = value;
        break;
    case Damage::NoCover:
        qDeleteAll(album->specialPages);
        album->specialPages.clear();
        break;
    case Damage::NoPages:
        qDeleteAll(album->pages);
        album->pages.clear();
        break;
    case Damage::PageSize:
        album->pageWidth = value;
        album->pageHeight = value;
        break;
    case Damage::BoxSize:
        box->width = value;
        box->height = value;
        box->image = box->imageOriginalName = "caja.png";
        QVERIFY(writePicture(damaged + "/containers/caja.png"));
        break;
    case Damage::ManyPages:
        album->appendEmptyPages(value - int(album->pages.size()));
        break;
    case Damage::MissingPicture:
        box->image = box->imageOriginalName = "falta.jpg";
        break;
    case Damage::LinkedPicture: {
        const QString outside = m_root.filePath("fuera.png");
        QVERIFY(writePicture(outside));
        QVERIFY(QFile::link(outside, damaged + "/containers/enlace.png"));
        box->image = box->imageOriginalName = "enlace.png";
        break;
    }
    case Damage::PipePicture:
        QVERIFY(makePipe(damaged + "/containers/tubo.jpg"));
        box->image = box->imageOriginalName = "tubo.jpg";
        break;
    case Damage::PipeBackground:
        QVERIFY(makePipe(damaged + "/backgrounds/tubo.jpg"));
        album->pages.first()->backgroundImageFileName = "tubo.jpg";
        album->backgrounds.append("tubo.jpg");
        break;
    case Damage::PipeInBackgrounds:
        QVERIFY(makePipe(damaged + "/backgrounds/tubo.jpg"));
        album->pages.first()->backgroundImageFileName = "TUBO.jpg";
        break;
    case Damage::PipeAlbumFile:
        break;
    }
    if (damage == Damage::PipeAlbumFile) {
        QVERIFY(QFile::remove(file));
        QVERIFY(makePipe(file));
    } else {
        QVERIFY(AlbumFile::write(file, album.get()));
    }
    // The snapshot copies are made afresh from the damaged names.
    QDir(damaged + "/backgrounds/snapshoot").removeRecursively();

    PageSequence *open = w->pageSequence();
    const int pages = open->pageCount();
    const QStringList used = w->usedPhotos();
    auto *view = w->findChild<QGraphicsView *>("graphicsView");
    QGraphicsScene *shown = view->scene();
    auto *strip = qobject_cast<Gui::Scene *>(w->findChild<QGraphicsView *>("gvTemplateSequence")->scene());
    const qsizetype stripItems = strip->sceneItems().size();
    Gui::Page *current = w->currentPage();

    m_openFile = file;
    m_answers = {QMessageBox::No};
    w->LoadAlbum();
    if (opens) {
        QCOMPARE(titles(), QStringList{"Guardar cambios"});
        QCOMPARE(w->windowTitle(), QStringLiteral("Pelmora - danado"));
        QVERIFY(w->pageSequence() && w->pageSequence() != open);
        QCOMPARE(w->pageSequence()->specialPages().size(), 1);
        QVERIFY(w->pageSequence()->pageCount() > 0);
        // Its copies are made, and its first page is drawn for print, without a hang.
        QTRY_VERIFY_WITH_TIMEOUT(!w->pageSequence()->pages().first()->hasPendingCopies(), 20000);
        QImage printed(600, 400, QImage::Format_RGB32);
        QPainter painter(&printed);
        w->pageSequence()->pages().first()->paintPage(&painter, nullptr, nullptr, false, true, 1, w.get());
        return;
    }
    QCOMPARE(titles(), (QStringList{"Guardar cambios", "Abrir álbum"}));
    QCOMPARE(w->pageSequence(), open);
    QCOMPARE(open->pageCount(), pages);
    QCOMPARE(w->usedPhotos(), used);
    QCOMPARE(view->scene(), shown);
    QCOMPARE(strip->sceneItems().size(), stripItems);
    QCOMPARE(w->currentPage(), current);
    QCOMPARE(w->windowTitle(), QStringLiteral("Pelmora - abierto"));
    QCOMPARE(QDir::currentPath(), m_albums + "/abierto");
    // Still whole: it saves, and what it saves opens.
    QVERIFY(w->SaveAlbum());
    QCOMPARE(readAlbum(m_albums + "/abierto/album.pmx")->pages.size(), pages);
}

// New, then "cancelar", more work, then "Abrir": the work is not lost without a question. Opening
// from the wizard's own button asks nothing more, its question was just asked.
void TstMainWindowAlbums::openAsksAfterACancelledWizard()
{
    auto w = window(create("uno"));
    w.reset();
    m_openFile = m_albums + "/uno/album.pmx";
    auto other = window(create("dos"));
    m_answers = {QMessageBox::No};
    m_wizards = {[](Gui::NewAlbumDialog *) {}}; // "cancelar"
    other->NewFromTemplate();
    QVERIFY(other->newAlbumDialog());
    other->pageSequence()->addPages(1);

    m_asked.clear();
    m_answers = {QMessageBox::Save};
    other->LoadAlbum();
    QCOMPARE(titles(), QStringList{"Guardar cambios"});
    QCOMPARE(readAlbum(m_albums + "/dos/album.pmx")->pages.size(), 11);
    QCOMPARE(other->windowTitle(), QStringLiteral("Pelmora - uno"));

    m_asked.clear();
    m_answers = {QMessageBox::No};
    m_openFile = m_albums + "/dos/album.pmx";
    m_wizards = {[](Gui::NewAlbumDialog *wizard) { wizard->form()->btnOpen->click(); }};
    other->NewFromTemplate();
    QCOMPARE(titles(), QStringList{"Guardar cambios"});
    QCOMPARE(other->windowTitle(), QStringLiteral("Pelmora - dos"));
}

// Saving inside the save question fails: New, Open and Quit stop, the album stays open as it
// was, and the failure is said in one box.
void TstMainWindowAlbums::failedSaveInTheQuestionStops()
{
    auto w = window(create("tres"));
    PageSequence *open = w->pageSequence();
    QVERIFY(writeFile(m_root.filePath("a-file"), "x"));
    open->setFilePath(m_root.filePath("a-file/album.pmx"));
    m_openFile = m_albums + "/tres/album.pmx";
    bool wizardRan = false;
    bool fileAsked = false;
    Gui::Dialogs::setOpenFileHook([&](QWidget *, const QString &, const QString &, const QString &) {
        fileAsked = true;
        return m_openFile;
    });
    int left = 99;
    const Gui::MainWindow::ScopedEnds ends([&left](int code) { left = code; }, {});
    const QList<std::function<void()>> calls{
        [&] {
            m_wizards = {[&](Gui::NewAlbumDialog *) { wizardRan = true; }};
            w->NewFromTemplate();
        },
        [&] { w->LoadAlbum(); },
        [&] { w->Quit(); },
    };
    for (const auto &call : calls) {
        m_asked.clear();
        m_answers = {QMessageBox::Save};
        call();
        QCOMPARE(titles(), (QStringList{"Guardar cambios", "Guardar álbum"}));
        QCOMPARE(w->pageSequence(), open);
    }
    Gui::Dialogs::setOpenFileHook([this](QWidget *, const QString &, const QString &, const QString &) { return m_openFile; });
    QVERIFY(!wizardRan);
    QVERIFY(!fileAsked);
    QCOMPARE(left, 99);
    QCOMPARE(w->windowTitle(), QStringLiteral("Pelmora - tres"));
}

// The placed photos follow one rule: an entry per picture placed in a box, from the album as it
// opens and then from each placement and release; refreshing the panel or the strips changes
// nothing of it.
void TstMainWindowAlbums::placedPhotosAreOneEntryPerPlacement()
{
    auto w = window(create("fotos"));
    const QString folder = m_albums + "/fotos";
    w.reset();
    std::unique_ptr<AlbumData> album = readAlbum(folder + "/album.pmx");
    QVERIFY(album);
    QVERIFY(writePicture(folder + "/containers/dos.png"));
    QVERIFY(writePicture(folder + "/containers/una.png"));
    int placed = 0;
    for (PageData *page : std::as_const(album->pages)) {
        for (ContainerData *box : std::as_const(page->containers)) {
            if (box->isText || box->isClipart || placed == 3)
                continue;
            box->image = box->imageOriginalName = placed < 2 ? QStringLiteral("dos.png") : QStringLiteral("una.png");
            ++placed;
        }
    }
    QCOMPARE(placed, 3);
    QVERIFY(AlbumFile::write(folder + "/album.pmx", album.get()));

    m_openFile = folder + "/album.pmx";
    w = window([](Gui::NewAlbumDialog *wizard) { wizard->form()->btnOpen->click(); });
    // the boxes report to the active window
    Gui::setMainWindowForTesting(w.get());
    QStringList used = w->usedPhotos();
    used.sort();
    QCOMPARE(used, (QStringList{"dos.png", "dos.png", "una.png"}));
    w->slotRefreshInfo();
    w->slotRefreshList();
    w->NextPage();
    used = w->usedPhotos();
    used.sort();
    QCOMPARE(used, (QStringList{"dos.png", "dos.png", "una.png"}));
    Gui::Container *holder = nullptr;
    for (Gui::Page *page : w->pageSequence()->pages())
        for (Gui::Container *box : page->containers())
            if (!holder && box->photoPath() == "dos.png")
                holder = box;
    QVERIFY(holder);
    holder->emptyBox();
    used = w->usedPhotos();
    used.sort();
    QCOMPARE(used, (QStringList{"dos.png", "una.png"}));
}

// A save that cannot be written says so, and the caller hears of it.
void TstMainWindowAlbums::failedSavesAreReported()
{
    auto w = window(create("tres"));
    QVERIFY(writeFile(m_root.filePath("a-file"), "x"));
    w->pageSequence()->setFilePath(m_root.filePath("a-file/album.pmx"));
    QVERIFY(!w->SaveAlbum());
    QCOMPARE(titles(), QStringList{"Guardar álbum"});
    m_asked.clear();
    w->pageSequence()->setFilePath(m_albums + "/tres/album.pmx");
    QVERIFY(w->SaveAlbum());
    QVERIFY(m_asked.isEmpty());
}

// The timer saves the open album; a failing autosave is logged and shown once.
void TstMainWindowAlbums::autosave()
{
    auto w = window(create("cuatro"));
    const QString file = m_albums + "/cuatro/album.pmx";
    w->pageSequence()->addPages(1);
    QTRY_COMPARE_WITH_TIMEOUT(readAlbum(file)->pages.size(), 11, 10000);

    QVERIFY(writeFile(m_root.filePath("b-file"), "x"));
    w->pageSequence()->setFilePath(m_root.filePath("b-file/album.pmx"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_asked.isEmpty(), 10000);
    QTest::qWait(3 * Gui::timing().autosaveMs);
    QCOMPARE(titles(), QStringList{"Guardar álbum"});
    // Once it works again the next failure is shown again.
    w->pageSequence()->setFilePath(file);
    w->pageSequence()->addPages(1);
    QTRY_COMPARE_WITH_TIMEOUT(readAlbum(file)->pages.size(), 12, 10000);
}

// An album without a file path is saved under the name the dialog gives; a cancel writes nothing.
void TstMainWindowAlbums::saveAsWithoutFilePath()
{
    auto w = window(create("cinco"));
    w->pageSequence()->setFilePath(QString());
    QVERIFY(!w->SaveAlbum()); // cancelled
    QVERIFY(w->pageSequence()->filePath().isEmpty());
    m_saveFile = m_root.filePath("copia.pmx");
    QVERIFY(w->SaveAlbum());
    QCOMPARE(w->pageSequence()->filePath(), m_saveFile);
    QCOMPARE(readAlbum(m_saveFile)->pages.size(), 10);
    QCOMPARE(QDir::currentPath(), m_albums + "/cinco");
}

void TstMainWindowAlbums::compatibilityWarningSavesTheOpenAlbum_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("Salir") << int(QMessageBox::Cancel)
                           << QStringList{"Advertencia de compatibilidad", "Guardar cambios"};
    // No browser address is configured: the window says it could not show the site.
    QTest::newRow("Descargar") << int(QMessageBox::Yes)
                               << QStringList{"Advertencia de compatibilidad", "", "Guardar cambios"};
}

// The warning ends the program, but the open album is written first.
void TstMainWindowAlbums::compatibilityWarningSavesTheOpenAlbum()
{
    QFETCH(int, answer);
    QFETCH(QStringList, shown);
    auto w = window(create("seis"));
    w->pageSequence()->addPages(1);
    QVERIFY(QDir(m_programs + "/products/albums").removeRecursively());
    // The warning comes as the wizard is built; the recorded end returns to the save question.
    m_answers = {answer, QMessageBox::No};
    w->NewFromTemplate();
    QCOMPARE(titles(), shown);
    if (answer == QMessageBox::Yes)
        QVERIFY(m_asked.at(1).text.startsWith("Unable to display a"));
    QCOMPARE(m_exits, QList<int>{0});
    QCOMPARE(readAlbum(m_albums + "/seis/album.pmx")->pages.size(), 11);
}

// An album copied without its cached copies opens at once; the status bar follows the copies
// being made and goes once they are.
void TstMainWindowAlbums::albumWithoutCopiesShowsTheirProgress()
{
    auto w = window(create("frio"));
    w.reset();
    const QString folder = m_albums + "/frio";
    std::unique_ptr<AlbumData> album = readAlbum(folder + "/album.pmx");
    QVERIFY(album);
    QVERIFY(QDir().mkpath(folder + "/containers"));
    int photos = 0;
    for (QList<PageData *> *pages : {&album->pages, &album->specialPages}) {
        for (PageData *page : *pages) {
            auto *box = new ContainerData();
            box->left = 300;
            box->top = 300;
            box->width = 240;
            box->height = 180;
            box->zIndex = 50;
            box->image = QStringLiteral("frio%1.jpg").arg(photos);
            box->imageOriginalName = box->image;
            QImage photo(800, 600, QImage::Format_RGB32);
            photo.fill(QColor::fromHsv((photos * 29) % 360, 180, 200));
            QVERIFY(photo.save(folder + "/containers/" + box->image));
            page->appendContainer(box);
            ++photos;
        }
    }
    QVERIFY(AlbumFile::write(folder + "/album.pmx", album.get()));
    QDir(folder + "/containers/snapshoot").removeRecursively();

    m_openFile = folder + "/album.pmx";
    w = window([](Gui::NewAlbumDialog *wizard) { wizard->form()->btnOpen->click(); });
    QVERIFY(w->pageSequence());
    // the bar is made on opening, before any copy can be made
    auto *bar = w->findChild<QProgressBar *>("copiesProgress");
    QVERIFY(bar);
    QWidget *status = bar->parentWidget();
    QCOMPARE(bar->maximum(), photos);
    bool labelled = false;
    for (const QLabel *label : status->findChildren<QLabel *>())
        labelled = labelled || label->text() == QStringLiteral("Preparando las fotos del álbum");
    QVERIFY(labelled);
    QTRY_VERIFY_WITH_TIMEOUT(!status->isVisibleTo(w.get()), 30000);

    // Opened again without its copies: every step the bar shows, shown, up to the total.
    QDir(folder + "/containers/snapshoot").removeRecursively();
    QList<QPair<int, bool>> shown;
    connect(bar, &QProgressBar::valueChanged, this,
            [&](int value) { shown.append({value, status->isVisibleTo(w.get())}); });
    m_answers = {QMessageBox::No};
    w->LoadAlbum();
    QTRY_VERIFY_WITH_TIMEOUT(!status->isVisibleTo(w.get()), 30000);
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.first().first, 0);
    QCOMPARE(shown.last().first, photos);
    for (int i = 0; i < shown.size(); ++i) {
        QVERIFY(shown.at(i).second);
        if (i > 0)
            QVERIFY(shown.at(i).first > shown.at(i - 1).first);
    }
    bar->disconnect(this);
    for (int i = 0; i < photos; ++i)
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/containers/snapshoot/frio%1.jpg").arg(i)));

    // the strip shows every page with its photos once they are there
    auto *strip = qobject_cast<Gui::Scene *>(w->findChild<QGraphicsView *>("gvTemplateSequence")->scene());
    QVERIFY(strip && !strip->sceneItems().isEmpty());
    for (int i = 0; i < w->pageSequence()->pages().size(); ++i) {
        const QPixmap page = Gui::ThumberModel::renderPage(w->pageSequence()->pages().at(i), 0.1, 0.1);
        QCOMPARE(strip->sceneItems().at(i)->pixmap().toImage(),
                 page.scaled(100, 80, Qt::KeepAspectRatio, Qt::FastTransformation).toImage());
    }
}

QTEST_MAIN(TstMainWindowAlbums)
#include "tst_mainwindowalbums.moc"
