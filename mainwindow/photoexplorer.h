#pragma once

#include <QImage>
#include <QModelIndex>
#include <QString>

class QColor;
class QFileSystemModel;
class Ui_MainWindowClass;

namespace Gui {

class LoadMiniatures;
class MainWindow;
class Menu;
class Scene;
class ThumberModel;

// The explorer page of the main window: the folder tree, the thumbnails its worker builds for
// the chosen folder, editing a picture of that folder into a new file, and the editing entries
// for the picture of the selected box and the album's photos.
class PhotoExplorer
{
public:
    PhotoExplorer(MainWindow &window, Ui_MainWindowClass &form);
    // Stops the worker first: it hands its thumbnails to this explorer.
    ~PhotoExplorer();
    PhotoExplorer(const PhotoExplorer &) = delete;
    PhotoExplorer &operator=(const PhotoExplorer &) = delete;

    // The gallery of gvImages and its first, empty model, with the window's shared menu; its
    // double click edits the picture.
    void createGallery(Menu *menu, const QColor &accent);
    Scene *gallery() const { return m_scene; }
    // The model of the folder shown (replaced for every folder).
    ThumberModel *model() const { return m_model; }
    // The thumbnail worker of the folder shown, running or finished, or null.
    LoadMiniatures *worker() const { return m_worker; }
    // Stops and deletes the worker (before the model it reads goes, and for compose mode).
    void stopWorker();

    void loadFileSystem(bool refresh);
    void changeRootDir();
    void selectDirectory(const QModelIndex &index);
    void imageLoaded(const QString &urlName, const QImage &image, const QString &fileName, const QString &directory);
    void editImage(bool fromMouseClick);
    void selectAll();
    void editImageSelected();
    void cropInternal();
    void rotate(bool left);
    void deleteImage();

    // The first of the usual picture folders under home that exists, else home itself.
    static QString pictureFolder(const QString &home);
    // The name an edited picture is saved under: ".jpg" when it has no suffix.
    static QString savedName(const QString &chosen);

private:
    // Stops the running worker, empties the gallery and gives it a new, empty model.
    void replaceModel();
    // Starts the worker for folder on the current model; the gallery takes that folder's
    // thumbnails only.
    void startWorker(const QString &folder);

    MainWindow &w;
    Ui_MainWindowClass &ui;
    Scene *m_scene = nullptr;
    ThumberModel *m_model = nullptr;
    LoadMiniatures *m_worker = nullptr;
    QFileSystemModel *m_folders = nullptr;
    // The explorer is being rebuilt: choosing a folder waits.
    bool m_busy = false;
    bool m_rootSwitchBusy = false;
    bool m_treeShowsPictures = false;
    // The folder whose thumbnails the gallery takes, and the folder last chosen in the tree.
    QString m_loadingFolder;
    QString m_folder;
};

} // namespace Gui
