#pragma once

#include <QColor>
#include <QString>

// One template page of a style: which of the style's pages it lays, and its background.
struct TemplatePageData
{
    TemplatePageData() = default;
    ~TemplatePageData() = default;
    TemplatePageData(const TemplatePageData &) = delete;
    TemplatePageData &operator=(const TemplatePageData &) = delete;

    int layoutid = -1;
    QColor backgroundcolor;
    QString backgroundfileName;
    int backgroundMode = 0;
};
