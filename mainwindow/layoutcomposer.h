#pragma once

#include <QMetaObject>
#include <QString>

#include <functional>

class QSplashScreen;
class Ui_MainWindowClass;

namespace Gui {

class MainWindow;
class Page;

// The album's layouts, backgrounds and autocomposition as the main window offers them: the
// layouts gallery filtered by category and text, a layout laid onto a page with the page's
// photos moved into its boxes, and the empty picture boxes filled with the photos not placed.
class LayoutComposer
{
public:
    LayoutComposer(MainWindow &window, Ui_MainWindowClass &form);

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
    QMetaObject::Connection m_themeConnection;
    ProgressHook m_progressHook;
};

} // namespace Gui
