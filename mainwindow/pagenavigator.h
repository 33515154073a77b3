#pragma once

#include <QString>

class QColor;
class Ui_MainWindowClass;

namespace Gui {

class MainWindow;
class Page;
class Scene;
class SceneItem;
class ThumberModel;

// The open album's pages as the main window shows them: one page or the cover at a time, the
// moves between them, adding, removing and moving pages, the page and cover strips and the
// placed-photo marks. Pages are found by list position; only a dropped layout goes by index.
class PageNavigator
{
public:
    PageNavigator(MainWindow &window, Ui_MainWindowClass &form);
    ~PageNavigator();
    PageNavigator(const PageNavigator &) = delete;
    PageNavigator &operator=(const PageNavigator &) = delete;

    // The page strip and the cover strip and their models, still empty; a double click on an
    // item shows its page.
    void createStrips(const QColor &accent);
    void clearStrips();
    // One row per page and per cover of the open album, in list order.
    void fillStrips();
    // The page's strip row drawn again (its pictures have arrived).
    void redrawPage(Page *page);

    void nextPage();
    void previousPage();
    void insertPage();
    void removePage();
    void movePage(bool left);
    void pageItemDoubleClicked(SceneItem *item);
    void coverItemDoubleClicked(SceneItem *item);
    void albumItemDoubleClicked(SceneItem *item);
    void refreshList();
    void refreshThumbs();
    void refreshUsedPhotos();
    void refreshPageSequence(int from, int to);

    // The caption under page n of the strip: its two printed page numbers.
    static QString stripCaption(int number);
    // A layout of the folder drawn at random, the preview pictures left out; empty when the
    // folder holds none.
    static QString randomLayout(const QString &folder);

private:
    // Fills the page strip's model from the pages in list order.
    void refillPageStrip();
    void refillCoverStrip();
    void selectInStrips();

    MainWindow &w;
    Ui_MainWindowClass &ui;
    Scene *m_pagesScene = nullptr;
    Scene *m_coversScene = nullptr;
    ThumberModel *m_pagesModel = nullptr;
    ThumberModel *m_coversModel = nullptr;
};

} // namespace Gui
