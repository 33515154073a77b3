#include "layoutpreview.h"

#include "pagerenderer.h"

#include <albumdata.h>
#include <albumfile.h>
#include <page.h>

#include <QFileInfo>
#include <filewriter.h>

#include <memory>

namespace Gui {

namespace {

// The layout's first page, built on a page item that belongs to no scene. Null when unreadable.
std::unique_ptr<Page> buildFirstPage(const QString &layoutPath, MainWindowInterface *window)
{
    std::unique_ptr<AlbumData> album(AlbumFile::read(layoutPath));
    if (!album || album->pages.isEmpty())
        return nullptr;
    auto page = std::make_unique<Page>(0, 0, album->pageWidth, album->pageHeight, nullptr);
    page->loadPageData(album->pages.first(), window);
    return page;
}

} // namespace

QString LayoutPreview::previewPath(const QString &layoutPath)
{
    return layoutPath + QStringLiteral(".jpg");
}

QPixmap LayoutPreview::preview(const QString &layoutPath, MainWindowInterface *window)
{
    const QString path = previewPath(layoutPath);
    const QFileInfo stored(path);
    // A preview older than its layout shows a page that is no longer there: make it again.
    if (stored.isFile() && !(stored.lastModified() < QFileInfo(layoutPath).lastModified())) {
        const QPixmap picture(path);
        if (!picture.isNull())
            return picture;
    }
    std::unique_ptr<Page> page = buildFirstPage(layoutPath, window);
    if (!page)
        return QPixmap();
    const QPixmap picture = PageRenderer::render(page.get(), 0.1, 0.1, true, true, false, false);
    // A cache file: a link at its place is replaced, never written through.
    if (!picture.isNull())
        FileWriter::writeImage(picture.toImage(), {path, QFileInfo(path).absolutePath(), true}, "JPG");
    return picture;
}

bool LayoutPreview::buildOnce(const QString &layoutPath, MainWindowInterface *window)
{
    return buildFirstPage(layoutPath, window) != nullptr;
}

} // namespace Gui
