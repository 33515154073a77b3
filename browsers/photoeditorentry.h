#pragma once

class QWidget;

namespace Gui {

class Container;
class MainWindowInterface;

// The ways into the photo editor from a box. The main window reaches them through its seam
// (openCropDialog / openCropFromDisk), so that the canvas needs nothing of this folder.
class PhotoEditorEntry
{
public:
    // Runs the editor modally on the box itself; true when the user accepted. The editor changes
    // the box's pictures and record; no file is written.
    static bool openCropDialog(Container *box, bool position, QWidget *parent);

    // Edits the box's stored photo on a full-size temporary copy; an accepted result is stored in
    // the album's "containers" folder and the box shows the photo afresh.
    static void openCropFromDisk(Container *box, bool position, MainWindowInterface *mainWindow);
};

} // namespace Gui
