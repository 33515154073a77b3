#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct PageData;
struct TemplatePageData;

// The album document in memory. Owns its page, special-page and template-page records.
// Not copyable: a member-wise copy would share and then delete the same records twice.
struct AlbumData
{
    AlbumData();
    AlbumData(int pageCount, double width, double height);
    ~AlbumData();
    AlbumData(const AlbumData &) = delete;
    AlbumData &operator=(const AlbumData &) = delete;

    void appendEmptyPages(int count);

    int minPages = 0;
    int maxPages = 0;
    int pageWidth = 578;
    int pageHeight = 805;
    int coverWidth = 578;
    int coverHeight = 805;
    int maxPageReference = 0;
    int dimensionWidth = 0;
    int dimensionHeight = 0;
    QList<PageData *> pages;
    QList<PageData *> specialPages;
    QString albumFolder;
    QString albumName;
    QString sourceFolder;
    QList<TemplatePageData *> templatePages;
    QStringList backgrounds;
    bool coverDesign = false;
};
