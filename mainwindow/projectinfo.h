#pragma once

#include <QString>

namespace Gui {

// The figures the project information panel shows and sends to the print service's widget.
struct ProjectInfo
{
    QString name;
    int albumPages = 0; // album pages, the cover not counted
    int dimensionWidth = 0;
    int dimensionHeight = 0;
    int photosLoaded = 0;
    int pictureBoxes = 0;
    int placedBoxes = 0;
    int notPlaced() const { return pictureBoxes - placedBoxes; }
};

} // namespace Gui
