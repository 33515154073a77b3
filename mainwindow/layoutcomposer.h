#pragma once

#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <functional>

class QSplashScreen;
class Ui_MainWindowClass;
struct AlbumData;

namespace Gui {

class MainWindow;
class Page;
class Scene;
class ThumberModel;

// The album's layouts, backgrounds and autocomposition as the main window offers them: the
// layouts gallery filtered by category and text, a layout laid onto a page with the page's
// photos moved into its boxes, and the empty picture boxes filled with the photos not placed.
class LayoutComposer
{
public:
    LayoutComposer(MainWindow &window, Ui_MainWindowClass &form);
    ~LayoutComposer();
    LayoutComposer(const LayoutComposer &) = delete;
    LayoutComposer &operator=(const LayoutComposer &) = delete;

    // The layouts and backgrounds galleries and their models, still empty.
    void createGalleries();
    // The empty layouts gallery with its hint, as the window starts.
    void showStartHint();
    // The open album's backgrounds in their gallery.
    void showBackgrounds(AlbumData *album);
    // The open album's layout categories (the sub-folders of its "layouts"), the cover layouts
    // offered first.
    void loadCategories(const QString &albumFolder);
    // The categories the filter offers: the cover's alone, or the pages' ("todas" chosen).
    void offerCategories(bool cover);

    void filterChanged();
    void loadPageFromDisk(const QString &fileName, int reference);
    // Lays the layout file's first page onto the page; false, with the page untouched, when the
    // file cannot be read or holds no page.
    bool layOnto(Page *target, const QString &fileName);
    void selectBackground(bool colour);
    void autocompose();
    void chooseTheme();
    void changeTheme();
    void clearPhotoViewHint();

    // What the progress picture of autocomposition shows, message by message; tests listen.
    using ProgressHook = std::function<void(const QString &message)>;
    void setProgressHook(ProgressHook hook) { m_progressHook = std::move(hook); }
    // The progress picture's text: three line breaks, 56 blanks and the text.
    static QString progressText(const QString &text);

private:
    void showProgress(QSplashScreen &splash, const QString &message) const;

    MainWindow &w;
    Ui_MainWindowClass &ui;
    Scene *m_layoutsScene = nullptr;
    ThumberModel *m_layoutsModel = nullptr;
    Scene *m_backgroundsScene = nullptr;
    ThumberModel *m_backgroundsModel = nullptr;
    QStringList m_categories;
    QMetaObject::Connection m_themeConnection;
    ProgressHook m_progressHook;
};

} // namespace Gui
