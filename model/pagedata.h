#pragma once

#include <QColor>
#include <QList>
#include <QString>

struct ContainerData;

// One album page (a spread) or a special page (the cover). Owns its box records.
struct PageData
{
    PageData() = default;
    ~PageData();
    PageData(const PageData &) = delete;
    PageData &operator=(const PageData &) = delete;

    // Takes ownership of the record.
    void appendContainer(ContainerData *container);

    QString backgroundImageFileName;
    QColor backgroundColor;
    double backgroundScaleFactor = 1.0;
    QList<ContainerData *> containers;
    int referenceNumber = 0;
    double maxZIndex = 0.0;
    double minZIndex = 0.0;
    int pageMode = 0;       // 0 ordinary page, 1 cover
    int backgroundMode = 0; // 0 stretched, 1 tiled, 2 scaled and centred
};
