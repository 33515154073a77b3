/*
 * Holds gallery rows in three parallel lists of pictures, names and URLs, and fills them from
 * folders, from an album or from drops. The URL list gives the row count, and the other two may be
 * shorter or longer, so access to them is checked list by list. A name-to-row index is built on
 * demand and dropped when rows are removed, reordered or reset. Kind decides how a folder is
 * loaded and which drops are taken. Folder loading decodes pictures through a thumbnail cache,
 * while importing copies photos into the album and adds rows for them.
 */
#include "thumbermodel.h"

#include "layoutpreview.h"
#include "loadminiatures.h"
#include "pagerenderer.h"
#include "scene.h"
#include "sceneitem.h"
#include "thumbnailer.h"

#include <albumdata.h>
#include <filewriter.h>
#include <dialogs.h>
#include <dragtext.h>
#include <mainwindowinterface.h>
#include <pagesequence.h>
#include <platform.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QSet>
#include <QSplashScreen>

#include <algorithm>

namespace Gui {

namespace {

// Gives an empty string when the window, its page sequence or the album is missing; callers take
// that as having no folder.
QString albumFolderOf(MainWindowInterface *window)
{
    if (!window || !window->pageSequence() || !window->pageSequence()->album())
        return QString();
    return window->pageSequence()->album()->albumFolder;
}

// The endings carry no dot, so just the last letters are compared, in any case: "a.JPG" matches
// "jpg".
bool endsWithAny(const QString &path, const QStringList &endings)
{
    for (const QString &ending : endings) {
        if (path.endsWith(ending, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

ThumberModel::ThumberModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

ThumberModel::~ThumberModel() = default;

int ThumberModel::rowCount(const QModelIndex &parent) const
{
    // A list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_urls.size());
}

// Each role checks the row against its own list, since a valid index may lie past the end of a
// shorter one.
QVariant ThumberModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return row >= 0 && row < m_names.size() ? QVariant(m_names.at(row)) : QVariant();
    case Qt::DecorationRole:
        return row >= 0 && row < m_pixmaps.size() ? QVariant(m_pixmaps.at(row)) : QVariant();
    case Qt::ToolTipRole:
        return row >= 0 && row < m_urls.size() ? QVariant(m_urls.at(row)) : QVariant();
    default:
        return {};
    }
}

QStringList ThumberModel::mimeTypes() const
{
    static const QStringList types{QStringLiteral("text/uri-list")};
    return types;
}

// The caller owns the result. Indexes without a URL are left out, so the list can be shorter than
// the one given.
QMimeData *ThumberModel::mimeData(const QModelIndexList &indexes) const
{
    auto *data = new QMimeData;
    QList<QUrl> list;
    for (const QModelIndex &index : indexes) {
        if (index.isValid() && index.row() >= 0 && index.row() < m_urls.size())
            list.append(m_urls.at(index.row()));
    }
    data->setUrls(list);
    return data;
}

Qt::DropActions ThumberModel::supportedDropActions() const
{
    return Qt::CopyAction;
}

Qt::ItemFlags ThumberModel::flags(const QModelIndex &index) const
{
    // The root is no item: it only takes drops.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
}

bool ThumberModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // A range that runs past the end is refused whole instead of being cut.
    if (parent.isValid() || row < 0 || count <= 0 || row + count > m_urls.size())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    // The rows below move up, so the remembered row numbers no longer hold.
    m_rowOfNameValid = false;
    m_urls.remove(row, count);
    // The other two lists may differ in length (a background load appends names only).
    if (row < m_names.size())
        m_names.remove(row, std::min<qsizetype>(count, m_names.size() - row));
    // With 5 URLs and 3 pictures, removing 2 rows from row 2 takes min(2, 3 - 2) = 1 picture.
    if (row < m_pixmaps.size())
        m_pixmaps.remove(row, std::min<qsizetype>(count, m_pixmaps.size() - row));
    endRemoveRows();
    return true;
}

void ThumberModel::appendRow(const QPixmap &pixmap, const QString &name, const QUrl &url)
{
    appendRows({Row{pixmap, name, url}});
}

void ThumberModel::setPixmap(int row, const QPixmap &pixmap)
{
    if (row < 0 || row >= m_pixmaps.size())
        return;
    m_pixmaps[row] = pixmap;
    emit dataChanged(index(row), index(row), {Qt::DecorationRole});
}

// The whole batch is announced as one insertion, which is cheaper for views than a signal per row.
// An empty batch must return early, as beginInsertRows needs a last row not before the first.
void ThumberModel::appendRows(const QList<Row> &rows)
{
    if (rows.isEmpty())
        return;
    const int first = int(m_urls.size());
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    for (const Row &row : rows) {
        // A built index is carried on instead of being dropped. This must come before the name is
        // appended, because m_names.size() is still the new row here, and a known name keeps its
        // first row.
        if (m_rowOfNameValid && !m_rowOfName.contains(row.name))
            m_rowOfName.insert(row.name, int(m_names.size()));
        m_pixmaps.append(row.pixmap);
        m_names.append(row.name);
        m_urls.append(row.url);
    }
    endInsertRows();
}

// Gives the first row with this name, or -1. The first call after a change walks all names; later
// ones are hash lookups. Code that changes m_names in another way than appending through
// appendRows must reset m_rowOfNameValid.
int ThumberModel::rowOfName(const QString &name) const
{
    if (!m_rowOfNameValid) {
        m_rowOfName.clear();
        // From the last row up, so that the first row of a name is the one kept.
        for (int row = int(m_names.size()) - 1; row >= 0; --row)
            m_rowOfName.insert(m_names.at(row), row);
        m_rowOfNameValid = true;
    }
    return m_rowOfName.value(name, -1);
}

// Tells views to lay themselves out again although no row moves here, so persistent indexes need
// no update.
void ThumberModel::announceLayout()
{
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

void ThumberModel::clear()
{
    beginResetModel();
    m_pixmaps.clear();
    m_urls.clear();
    m_names.clear();
    m_rowOfNameValid = false;
    endResetModel();
}

void ThumberModel::sortByName()
{
    const int n = int(m_urls.size());
    // The new order is applied to all three lists, so it can be worked out only when they are
    // equally long; otherwise the rows stay as they are.
    if (n < 2 || m_names.size() != n || m_pixmaps.size() != n)
        return;
    // A stable sort by name: the order of the passes that swapped neighbours whose names were out
    // of order, equal names keeping theirs, in n log n.
    QList<int> origin(n);
    for (int i = 0; i < n; ++i)
        origin[i] = i;
    // origin holds the old row for each new one: the names c, a, b give 1, 2, 0. Names compare by
    // character code, so capitals come before small letters.
    std::stable_sort(origin.begin(), origin.end(), [this](int a, int b) { return m_names.at(a) < m_names.at(b); });
    bool moved = false;
    for (int i = 0; i < n && !moved; ++i)
        moved = origin.at(i) != i;
    // Rows already in order cause no signal, and views are not disturbed.
    if (!moved)
        return;
    emit layoutAboutToBeChanged();
    QList<QPixmap> pixmaps;
    QList<QUrl> urls;
    QStringList names;
    pixmaps.reserve(n);
    urls.reserve(n);
    names.reserve(n);
    for (const int row : std::as_const(origin)) {
        pixmaps.append(m_pixmaps.at(row));
        urls.append(m_urls.at(row));
        names.append(m_names.at(row));
    }
    m_pixmaps = std::move(pixmaps);
    m_urls = std::move(urls);
    m_names = std::move(names);
    m_rowOfNameValid = false;
    // Selections and current rows in views are held as persistent indexes. Each old row origin[i]
    // is mapped to i, between the two layout signals, so that they follow their pictures.
    QModelIndexList from, to;
    for (int i = 0; i < n; ++i) {
        from.append(index(origin.at(i)));
        to.append(index(i));
    }
    changePersistentIndexList(from, to);
    emit layoutChanged();
}

QString ThumberModel::fileUrlText(const QString &path)
{
    return DragText::fileText(path);
}

QString ThumberModel::localPathFromText(const QString &text)
{
    return DragText::pathOf(text);
}

// Rows are added to those present; a caller that wants only this folder clears first. The explorer
// gets placeholders at once without decoding, while other kinds decode each picture or read it
// from the cache folder.
void ThumberModel::loadImageFolder(const QString &folder, double width, double height)
{
    const QStringList filters = Thumbnailer::pictureNameFilters();
    const QStringList files = QDir(folder).entryList(filters, QDir::Files, QDir::Name);

    QList<Row> rows;
    if (Kind == Explorer) {
        Scene *explorer = nullptr;
        if (MainWindowInterface *window = mainWindow())
            explorer = window->photoExplorerGallery();
        const QPixmap placeholder(QStringLiteral(":images/newImage.png"));
        for (const QString &fileName : files) {
            const QString path = folder + QLatin1Char('/') + fileName;
            // The items go straight into the gallery, so no rebuild is needed to show them. Their
            // reference is the plain path, while the model's row holds the file URL text.
            if (explorer) {
                auto *item = new SceneItem(placeholder, fileName, path, 1, 4, 0, nullptr, false);
                item->blackCaptionWhenSelected = false;
                item->captionColor = QColor(QStringLiteral("#A0CC3A"));
                explorer->addItem(item);
            }
            rows.append({placeholder, fileName, QUrl(fileUrlText(path))});
        }
        appendRows(rows);
        return;
    }

    // The cache folder is used only when this program made it: a ".thumbs" folder of the user's
    // own (another program's) is neither read, written nor pruned.
    const QString cache = folder + QStringLiteral("/.thumbs");
    const bool cacheExisted = QFileInfo::exists(cache);
    bool cacheUsable = cacheExisted && Thumbnailer::isOwnedCacheFolder(cache);
    QSet<QString> stale;
    if (cacheUsable) {
        const QStringList cached = QDir(cache).entryList(filters, QDir::Files);
        // Starts as everything in the cache. Names still found in the folder are taken out below,
        // and what is left belongs to pictures that are gone.
        stale = QSet<QString>(cached.begin(), cached.end());
    }

    const QSize bounds{int(width), int(height)};
    for (const QString &fileName : files) {
        const QString picture = folder + QLatin1Char('/') + fileName;
        const QString cacheFile = cache + QLatin1Char('/') + fileName;
        QImage thumbnail;
        if (cacheUsable)
            thumbnail = Thumbnailer::readCached(cacheFile, picture);
        // Null covers an unusable cache as well as an entry that readCached did not supply.
        if (thumbnail.isNull()) {
            thumbnail = Thumbnailer::decodeFitted(picture, bounds);
            if (!thumbnail.isNull()) {
                // The cache folder is made at the first picture that could be decoded, so a folder
                // without readable pictures gets none. An existing folder that is not owned fails
                // the first test and stays untouched.
                if (!cacheExisted && !cacheUsable)
                    cacheUsable = Thumbnailer::makeOwnedCacheFolder(cache);
                if (cacheUsable)
                    Thumbnailer::writeCached(cacheFile, thumbnail);
            } else {
                // Left out of the cache, so the picture gets its real thumbnail once readable.
                thumbnail = Thumbnailer::decodeFitted(QStringLiteral(":/images/newImage.png"), bounds);
            }
        }
        rows.append({QPixmap::fromImage(thumbnail), fileName, QUrl(LoadMiniatures::urlText(Kind, folder, fileName))});
        stale.remove(fileName);
    }
    appendRows(rows);

    // With a.jpg and b.jpg cached and only a.jpg left in the folder, b.jpg is deleted from the
    // cache. A cache made in this run has nothing old in it.
    if (cacheUsable && cacheExisted) {
        for (const QString &name : std::as_const(stale))
            QFile::remove(cache + QLatin1Char('/') + name);
    }
}

// Replaces the rows with the folder's .pmp files, the ending in any case, sorted by name. The
// "layout:" prefix is what Scene::handleDrop and importUrls look for to tell a layout from a
// picture.
void ThumberModel::loadLayouts(const QString &folder, double, double, MainWindowInterface *window)
{
    clear();
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.[pP][mM][pP]")}, QDir::Files,
                                                     QDir::Name);
    QList<Row> rows;
    for (const QString &fileName : files) {
        const QString path = folder + QLatin1Char('/') + fileName;
        rows.append({LayoutPreview::preview(path, window), fileName,
                     QUrl(QStringLiteral("layout:") + fileUrlText(path))});
    }
    appendRows(rows);
}

// Without a window the main window is used. The folder comes from the window's album, while the
// names come from the album passed in. If either is missing, the model is left without URLs and
// pictures.
void ThumberModel::loadBackgrounds(AlbumData *album, MainWindowInterface *window)
{
    if (!window)
        window = mainWindow();
    // The URLs and pictures are replaced and the names appended (callers clear first).
    beginResetModel();
    m_urls.clear();
    m_pixmaps.clear();
    m_rowOfNameValid = false;
    const QString albumFolder = albumFolderOf(window);
    if (album && !albumFolder.isEmpty()) {
        const QString backgrounds = albumFolder + QStringLiteral("/backgrounds");
        static const QStringList endings{QStringLiteral("jpg"), QStringLiteral("png"),
                                         QStringLiteral("bmp"), QStringLiteral("gif")};
        for (const QString &name : std::as_const(album->backgrounds)) {
            const QString path = Platform::childPath(backgrounds, name);
            // An empty path means that the name gave no usable place under the backgrounds folder;
            // it is logged and the other names go on.
            if (path.isEmpty()) {
                qWarning("Background name skipped: %s", qPrintable(name));
                continue;
            }
            if (!endsWithAny(path, endings))
                continue;
            // Backgrounds are often whole photos: the decoder scales them while reading.
            const QImage thumbnail = Thumbnailer::decodeFitted(path, QSize(100, 100));
            if (thumbnail.isNull())
                continue;
            // The three lists grow together, and only after every check, so a skipped name leaves
            // no half row.
            m_pixmaps.append(QPixmap::fromImage(thumbnail));
            m_names.append(path.section(QLatin1Char('/'), -1));
            m_urls.append(QUrl(QStringLiteral("background:") + fileUrlText(path)));
        }
    }
    endResetModel();
    announceLayout();
}

// The digest is taken from the source path, not from the picture's content, so equal names from
// different folders normally get different targets. "photo.jpg" loses its last 3 characters,
// giving "photo." + "-" + five hex digits + ".jpg". Files already in the album are recognised by
// this name, so a changed scheme would copy them again.
QString ThumberModel::importedFileName(const QString &sourcePath)
{
    const QString name = sourcePath.section(QLatin1Char('/'), -1);
    const QString suffix = name.section(QLatin1Char('.'), -1);
    const QString stem = name.left(std::max<qsizetype>(0, name.size() - 3));
    const QByteArray digest =
        QCryptographicHash::hash(sourcePath.toUtf8(), QCryptographicHash::Md4).toHex();
    return stem + QLatin1Char('-') + QString::fromLatin1(digest.left(5)) + QLatin1Char('.') + suffix;
}

// number counts from 1. The empty lines and the blanks move both lines of text down and to the
// right on the splash picture, as the message is drawn left-aligned.
QString ThumberModel::importProgressMessage(int number, int total, const QString &fileName)
{
    const QString blanks(51, QLatin1Char(' '));
    return QStringLiteral("\n\n\n") + blanks + QStringLiteral("Imagen ") + QString::number(number)
           + QStringLiteral(" de ") + QString::number(total) + QStringLiteral(" ...") + QLatin1Char('\n')
           + blanks + fileName.section(QLatin1Char('/'), -1);
}

void ThumberModel::warn(const QString &title, const QString &text)
{
    Dialogs::message(QApplication::activeWindow(), QMessageBox::Warning, title, text, QMessageBox::Ok);
}

// False means that the picture could not be copied. Unreadable pictures and ones already in the
// model give true without touching added, so the caller reports only failed copies. added must not
// be null.
bool ThumberModel::importPicture(const QString &sourcePath, const QString &albumFolder, int *added)
{
    // Decoding comes first, so a file that is no readable picture is not copied into the album.
    const QImage thumbnail = Thumbnailer::decodeFitted(sourcePath, QSize(100, 80));
    if (thumbnail.isNull())
        return true; // unreadable pictures are passed over silently

    if (albumFolder.isEmpty())
        return false; // an album without a folder has nowhere to copy to (never "/galleries")
    const QString galleries = albumFolder + QStringLiteral("/galleries");
    const QString target = galleries + QLatin1Char('/') + importedFileName(sourcePath);
    // The name carries the digest of the source path, so a file already there is this picture.
    // A "galleries" that leads out of the album takes nothing.
    if (!QFileInfo(target).isFile() && !FileWriter::copyFile(sourcePath, {target, albumFolder, false}))
        return false;

    const QUrl url(fileUrlText(target));
    // Dropping a picture again finds its URL here and adds no second row. The row shows the
    // source's file name, while its URL points to the album's copy.
    if (!m_urls.contains(url)) {
        appendRow(QPixmap::fromImage(thumbnail), sourcePath.section(QLatin1Char('/'), -1), url);
        ++*added;
    }
    return true;
}

// Returns the number of photo rows added. Only the AlbumPhotos kind can add any, so the other
// kinds return 0 and Scene::handleDrop does not sort them. A move action, or a missing window or
// page sequence, also gives 0.
int ThumberModel::importUrls(const QMimeData *data, Qt::DropAction action)
{
    MainWindowInterface *window = mainWindow();
    if (action != Qt::CopyAction || !data || !data->hasUrls() || !window || !window->pageSequence())
        return 0;
    const QString albumFolder = albumFolderOf(window);

    // Built for each kind but shown only for photos, where copying can take a while.
    QSplashScreen splash{QPixmap()};
    if (Kind == AlbumPhotos) {
        splash.setPixmap(QPixmap(QStringLiteral(":images/splashCopiando.png")));
        splash.show();
    }

    static const QStringList backgroundEndings{QStringLiteral("jpg"), QStringLiteral("png"),
                                               QStringLiteral("bmp"), QStringLiteral("gif")};
    static const QStringList pictureEndings{QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                            QStringLiteral("png"), QStringLiteral("bmp"),
                                            QStringLiteral("gif"), QStringLiteral("tif"),
                                            QStringLiteral("svg"), QStringLiteral("tiff")};
    const QList<QUrl> dropped = data->urls();
    int added = 0;
    QStringList notCopied;
    int number = 1;
    for (const QUrl &url : dropped) {
        const QString text = url.toString();
        const QString path = localPathFromText(text);
        if (Kind == AlbumPhotos)
            splash.showMessage(importProgressMessage(number, int(dropped.size()), path),
                               Qt::AlignLeft | Qt::AlignVCenter, Qt::white);
        ++number;

        if (Kind == PageStrip && text.startsWith(QStringLiteral("layout:"), Qt::CaseInsensitive)) {
            LayoutPreview::buildOnce(path, window);
            continue;
        }
        if (Kind == LayoutReferences
            && text.startsWith(QStringLiteral("layoutReference:"), Qt::CaseInsensitive))
            continue;
        // Backgrounds are only checked for their ending here; no row is added for them.
        if (Kind == AlbumBackgrounds) {
            if (!endsWithAny(path, backgroundEndings))
                warn(tr("Incorrect image"), tr("The image is not correct."));
            continue;
        }
        if (Kind == AlbumPhotos) {
            if (!endsWithAny(path, pictureEndings))
                warn(tr("Incorrect image"), tr("The image is not correct."));
            else if (!importPicture(path, albumFolder, &added))
                notCopied.append(path.section(QLatin1Char('/'), -1));
            continue;
        }
        return added; // any other reference ends the import, without a model signal
    }

    splash.close();
    if (!notCopied.isEmpty())
        warn(tr("Copy failed"),
             tr("These images could not be copied into the album:") + QLatin1Char('\n')
                 + notCopied.join(QLatin1Char('\n')));
    // Reached only when no reference ended the loop early. Rows added by importPicture have
    // already been announced one by one.
    announceLayout();
    return added;
}

// Both overloads lead to PageRenderer::render. They differ in the number of arguments: the shorter
// one passes false for reserved.
QPixmap ThumberModel::renderPage(Page *page, double sx, double sy, bool preview, bool reserved,
                                 bool hideEmpty, bool fullResolution)
{
    return PageRenderer::render(page, sx, sy, preview, reserved, hideEmpty, fullResolution);
}

QPixmap ThumberModel::renderPage(Page *page, double sx, double sy, bool decorations, bool skipEmpty,
                                 bool fullResolution)
{
    return PageRenderer::render(page, sx, sy, decorations, false, skipEmpty, fullResolution);
}

} // namespace Gui
