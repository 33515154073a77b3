#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QRectF>
#include <QString>

// One box of a page. A plain record: its users read and write the fields directly.
// Lengths are scene units (3 per millimetre), angles degrees.
struct ContainerData
{
    ContainerData() = default;
    ~ContainerData() = default;
    ContainerData(const ContainerData &) = delete;
    ContainerData &operator=(const ContainerData &) = delete;

    double top = 0.0;   // y of the box's centre
    double left = 0.0;  // x of the box's centre
    double width = 0.0;
    double height = 0.0;
    QRectF cropZone = QRectF(0, 0, 0, 0);
    QRect paintZone = QRect(0, 0, 0, 0); // null: the box chooses the shown part itself
    double rotation = 0.0;
    double internalRotation = 0.0;
    double zIndex = 0.0;
    QString image;
    QString border;
    QString imageOriginalName;
    bool isText = false;
    bool isClipart = false;
    bool used = false;
    QString textstring;
    bool bold = false;
    bool underline = false;
    bool fixedwidth = false;
    bool italic = false;
    bool overline = false;
    QColor forecolor;
    QColor backgroundcolor;
    int size = 0;
    QFont font;
};
