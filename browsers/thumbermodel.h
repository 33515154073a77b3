#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QUrl>

class QMimeData;
class QWidget;
struct AlbumData;

namespace Gui {

class MainWindowInterface;
class Page;

// The rows of one gallery: thumbnail, reference URL and display name, in three parallel lists.
class ThumberModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // Values of Kind. A model nobody gave a kind keeps NoKind, which no special handling matches.
    enum KindValue {
        NoKind = -1,
        Cliparts = 0,
        Borders = 1,
        Layouts = 2,
        PageStrip = 3,
        AlbumBackgrounds = 4,
        FolderBackgrounds = 5,
        LayoutReferences = 6,
        CoverStrip = 7,
        AlbumPhotos = 8,
        Explorer = 9,
    };

    explicit ThumberModel(QObject *parent = nullptr);
    ~ThumberModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Only the rows of the top level; announced with the begin and end signals.
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    // The rows, in three parallel lists; changed only through the members below, which announce
    // every change to the model's views.
    const QList<QPixmap> &pixmaps() const { return m_pixmaps; }
    const QList<QUrl> &urls() const { return m_urls; }
    const QStringList &names() const { return m_names; }
    void appendRow(const QPixmap &pixmap, const QString &name, const QUrl &url);
    // A row's picture drawn again (a page strip row once its page's pictures are there).
    void setPixmap(int row, const QPixmap &pixmap);
    // The first row with that name, -1 for none; found through a map kept beside the rows.
    int rowOfName(const QString &name) const;

    void clear();
    void sortByName();

    // Appends a row per picture of the folder. Thumbnails are cached in folder + "/.thumbs"
    // (kind 9 takes placeholders and adds items to the explorer gallery instead).
    void loadImageFolder(const QString &folder, double width, double height);
    // Replaces the rows by the layout files (.pmp) of the folder, each with its preview picture
    // (file + ".jpg"), made once from the layout's first page.
    void loadLayouts(const QString &folder, double width, double height, MainWindowInterface *window);
    // Replaces the rows by the album's background pictures; without a window, the active one.
    void loadBackgrounds(AlbumData *album, MainWindowInterface *window = nullptr);
    // Imports a drop into the open album; gives the number of rows added.
    int importUrls(const QMimeData *data, Qt::DropAction action);

    // Draws a page and its boxes into a new picture of int(width * sx) x int(height * sy).
    static QPixmap renderPage(Page *page, double sx, double sy, bool preview, bool reserved,
                              bool hideEmpty, bool fullResolution);
    // The same without the ignored argument: renderPage(page, 0.1, 0.1) is a strip thumbnail.
    static QPixmap renderPage(Page *page, double sx, double sy, bool decorations = true,
                              bool skipEmpty = false, bool fullResolution = false);

    // "file:///" + path as the drag texts carry it, and the local path back from such a text
    // (with any of the known prefixes).
    static QString fileUrlText(const QString &path);
    static QString localPathFromText(const QString &text);
    // The name a dropped picture gets in the album's "galleries" folder.
    static QString importedFileName(const QString &sourcePath);
    // The progress text on the import splash.
    static QString importProgressMessage(int number, int total, const QString &fileName);

    int Kind = NoKind;

signals:
    void signalRefreshWelcomeDialog(const QString &file);

private:
    struct Row
    {
        QPixmap pixmap;
        QString name;
        QUrl url;
    };
    // Appends rows in one insertion.
    void appendRows(const QList<Row> &rows);
    // What the galleries listen to after a load or an import (their rows are announced already).
    void announceLayout();

    QList<QPixmap> m_pixmaps;
    QList<QUrl> m_urls;
    QStringList m_names;
    // First row of each name; rebuilt on demand after anything but an append.
    mutable QHash<QString, int> m_rowOfName;
    mutable bool m_rowOfNameValid = false;

    bool importPicture(const QString &sourcePath, const QString &albumFolder, int *added);
    static void warn(const QString &title, const QString &text);
};

} // namespace Gui
