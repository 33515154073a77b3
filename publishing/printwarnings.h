#pragma once

#include <QString>

#include <functional>

class PageSequence;
class QMessageBox;

namespace Gui {

class MainWindowInterface;

// The check before an order: what will print badly (empty boxes, photos of low quality), and
// the box that asks whether to order all the same.
class PrintWarnings
{
public:
    struct Counts
    {
        int emptyTexts = 0;    // text boxes without text
        int emptyPictures = 0; // picture boxes without a picture
        int lowQuality = 0;    // pictures of quality level 0
        int mediumQuality = 0; // pictures of quality level 1: counted, never a warning
        int warnings() const { return emptyTexts + emptyPictures + lowQuality; }
    };

    // Every box of every album page, then of every special page.
    static Counts count(const PageSequence *sequence);
    // The box's text for these counts.
    static QString text(const Counts &counts);
    // The box itself, without parent, its buttons named; the caller owns it.
    static QMessageBox *createBox(const Counts &counts);
    // True when the order may go on: nothing to warn about, or "Continuar" pressed. "Vista
    // preeliminar" runs openPreview and gives false. The box runs through Dialogs::exec.
    static bool check(MainWindowInterface *window, const std::function<void()> &openPreview);
};

} // namespace Gui
