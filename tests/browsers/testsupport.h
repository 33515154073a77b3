/*
 * Writes small pictures and texts for tests, aborting through qFatal when a file cannot be
 * written, and builds a Window that ties an album to its photo galleries. Window owns the page
 * sequence, models and scenes through unique pointers, while its fake main window holds plain
 * pointers to the same objects, so code that asks the main window for a gallery reaches them. Its
 * constructor also installs a message hook that points back at the Window, and its destructor
 * takes the hook away, so two Windows should not live at the same time.
 */
#pragma once

// Shared pieces of the browsers tests: the resources, small generated pictures and a main window
// whose galleries are real.

#include <fakemainwindow.h>
#include <pelmoraresources.h>

#include <albumdata.h>
#include <dialogs.h>
#include <pagesequence.h>
#include <scene.h>
#include <thumbermodel.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <memory>

namespace BrowsersTest {

inline void initResources()
{
    initPelmoraResources();
}

// A picture of one colour, in the format its suffix names (PNG data where Qt has no writer).
inline QString writePicture(const QString &path, const QSize &size, const QColor &colour = Qt::darkCyan)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    // Saving under a suffix without a writer would fail, so such a file gets PNG data but keeps
    // its name.
    if (!QImageWriter::supportedImageFormats().contains(format))
        format = "png";
    if (!image.save(path, format.constData()))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

inline QString writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

class GalleryWindow : public FakeMainWindow
{
public:
    Gui::Scene *albumPhotoGallery() const override { return photosGallery; }
    Gui::ThumberModel *albumPhotoModel() const override { return photosModel; }
    Gui::Scene *photoExplorerGallery() const override { return explorer; }
    Gui::Scene *trashGallery() const override { return trash; }

    Gui::Scene *photosGallery = nullptr;
    Gui::ThumberModel *photosModel = nullptr;
    Gui::Scene *explorer = nullptr;
    Gui::ThumberModel *explorerModel = nullptr;
    Gui::Scene *trash = nullptr;
};

// A main window with an open album in a temporary folder, its album-photo gallery and the
// explorer gallery; warnings are counted instead of shown.
struct Window
{
    // Members are destroyed in reverse order: each scene goes before its model, and the folder
    // goes last.
    QTemporaryDir dir;
    GalleryWindow fake;
    std::unique_ptr<PageSequence> sequence;
    std::unique_ptr<Gui::ThumberModel> photos;
    std::unique_ptr<Gui::Scene> photosScene;
    std::unique_ptr<Gui::ThumberModel> explorerModelOwned;
    std::unique_ptr<Gui::Scene> explorerScene;
    QStringList warnings;
    // Plain copies of the owning pointers above, valid as long as this Window.
    Gui::ThumberModel *photosModel = nullptr;
    Gui::Scene *photosGallery = nullptr;

    Window()
    {
        sequence = std::make_unique<PageSequence>(578, 805);
        QDir().mkpath(dir.path() + QStringLiteral("/album"));
        sequence->album()->albumFolder = dir.path() + QStringLiteral("/album");
        fake.sequence = sequence.get();
        // Only the path is set; unlike the album folder, nothing here creates it.
        fake.programs = dir.path() + QStringLiteral("/programs");
        photos = std::make_unique<Gui::ThumberModel>();
        photos->Kind = Gui::ThumberModel::AlbumPhotos;
        photosScene = std::make_unique<Gui::Scene>(0, 0, 120, 600, 100, 80, 10, 1, 1, false);
        explorerModelOwned = std::make_unique<Gui::ThumberModel>();
        explorerModelOwned->Kind = Gui::ThumberModel::Explorer;
        explorerScene = std::make_unique<Gui::Scene>(0, 0, 860, 600, 133, 100, 30, 0, 0, false);
        // Only the explorer scene is filled from its model here; the album-photo scene is left as
        // constructed.
        explorerScene->rebuildFromModel(explorerModelOwned.get(), 0);
        photosModel = photos.get();
        photosGallery = photosScene.get();
        fake.photosModel = photosModel;
        fake.photosGallery = photosGallery;
        fake.explorer = explorerScene.get();
        fake.explorerModel = explorerModelOwned.get();
        // The hook captures this, so it must not outlive the Window. Answering Ok at once keeps a
        // test from waiting on a message box.
        Gui::Dialogs::setMessageHook([this](QWidget *, QMessageBox::Icon, const QString &title,
                                            const QString &text, QMessageBox::StandardButtons) {
            warnings << title + QStringLiteral(" / ") + text;
            return QMessageBox::Ok;
        });
    }

    ~Window()
    {
        Gui::Dialogs::resetHooks();
        Gui::setMainWindowForTesting(nullptr);
    }

    QString albumFolder() const { return sequence->album()->albumFolder; }
};

} // namespace BrowsersTest
