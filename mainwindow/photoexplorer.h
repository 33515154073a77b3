#pragma once

#include <QImage>
#include <QModelIndex>
#include <QString>

class Ui_MainWindowClass;

namespace Gui {

class MainWindow;

// The explorer page of the main window: the folder tree, the thumbnails its worker builds for
// the chosen folder, editing a picture of that folder into a new file, and the editing entries
// for the picture of the selected box and the album's photos.
class PhotoExplorer
{
public:
    PhotoExplorer(MainWindow &window, Ui_MainWindowClass &form);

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
};

} // namespace Gui
