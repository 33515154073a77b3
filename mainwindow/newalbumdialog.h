#pragma once

#include "productsettings.h"
#include "sceneitem.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCloseEvent;

namespace Ui {
class DialogNewAlbum;
}

namespace Gui {

class TipStrip;

// The new-project wizard. It lists the styles of the product catalogue beside the programs
// ("products", "templates", the entries of config.cfg), shows the chosen style's description,
// preview and page counts, takes the album's name and shows a start-up tip. It creates nothing:
// the main window reads its form when its OK button is pressed.
class NewAlbumDialog : public QDialog
{
    Q_OBJECT

public:
    // The text appended to a style whose template is not installed.
    static const QString DownloadMarker;
    static constexpr int TipCount = 5;

    // What the compatibility warning asks of the window that runs the wizard.
    struct WindowCalls
    {
        // Runs before the program ends, so an album that is open then is not lost.
        std::function<void()> saveOpenAlbum;
        // "Descargar": the product's site in the browser, as the window opens its links.
        std::function<void()> openSite;
    };

    // parent: the main window; programsFolder: where the catalogue and config.cfg lie.
    NewAlbumDialog(QWidget *parent, const QString &programsFolder, WindowCalls calls = {});
    ~NewAlbumDialog() override;

    Ui::DialogNewAlbum *form() const { return ui; }

    // What the window reads and sets of the form.
    QString albumName() const;
    void setAlbumName(const QString &name);
    // The style chosen, as listed (the download marker included).
    QString chosenStyle() const;
    // The printed page count chosen, and the smallest and largest offered; 0 for none.
    int chosenPageCount() const;
    int smallestPageCount() const;
    int largestPageCount() const;
    void setNewStylesShown(bool shown);
    // "cancelar" reads text and asks to end the program (quitClicked) instead.
    void offerQuit(const QString &text);
    // Only a theme for the open album is chosen: the product, the name, the style, the page
    // count and opening stay as they are; "cancelar" may close the wizard.
    void setThemeChoice(bool themeOnly);
    const ProductSettings &settings() const { return productSettings; }
    QString type() const { return productType; }
    int currentTip() const { return tipPage; }
    bool isClosable() const { return closable; }
    // With true, "cancelar", Escape and the title bar's button close the wizard.
    void setClosable(bool closable);

signals:
    void slotDownloadStyles(QString style);
    // Its buttons: "crear album", "Abrir proyecto empezado", the new-styles picture, and
    // "cancelar" once it offers to quit.
    void createClicked();
    void openClicked();
    void newStylesClicked();
    void quitClicked();

public slots:
    void selectTipo(QString tipo);
    void selectProduct();
    void selectTemplate(Gui::SceneItem *item);
    void albumClicked();
    void lienzoClicked();
    void tarjetaClicked();
    void calendarioClicked();
    void camisetaClicked();
    void reject() override;
    void next();
    void previous();
    void init();
    void refreshButtons();
    void cmbPagsChanged(QString numPages);
    void callBrowser();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void chooseType(const QString &word, int button);
    void showTip();
    TipStrip strip() const;
    void compatibilityWarning();
    QString catalogueFile(const QString &relative) const;

    Ui::DialogNewAlbum *ui;
    QString productType;
    ProductSettings productSettings;
    QString programsFolder;
    WindowCalls windowCalls;
    int tipPage = 1;
    bool closable = false;
};

} // namespace Gui
