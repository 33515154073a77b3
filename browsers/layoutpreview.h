#pragma once

#include <QPixmap>
#include <QString>

namespace Gui {

class MainWindowInterface;

// The preview of a page layout file, kept beside it as file + ".jpg" and made once, from the
// layout's first page, when missing.
class LayoutPreview
{
public:
    static QString previewPath(const QString &layoutPath);
    // The stored preview, or a new one rendered and stored; null when the layout cannot be read.
    static QPixmap preview(const QString &layoutPath, MainWindowInterface *window);
    // Builds the layout's first page once and discards it (a layout dropped on the page strip).
    // False when the file cannot be read.
    static bool buildOnce(const QString &layoutPath, MainWindowInterface *window);
};

} // namespace Gui
