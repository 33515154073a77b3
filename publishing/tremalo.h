#pragma once

#include <QDialog>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QWebEngineView;
class Ui_tremalo;

namespace Gui {

class MainWindowInterface;
class OrderPage;

// The order dialog: the print service's order pages in a web view. The pages drive it through
// the addresses they visit: the bare order page is completed with the product's parameters,
// the cancel and "finish" addresses close it, and the closing address with the customer's and
// the order's numbers packs the open album and hands the package to Dokari.
class Tremalo : public QDialog
{
    Q_OBJECT

public:
    // The print set for the base name: the album, cover and thumbnail PDF paths, in that order,
    // in "tmp" of the programs' folder; empty on failure.
    using Exporter = std::function<QStringList(MainWindowInterface *window, const QString &baseName,
                                               int customer, int order)>;
    // Saves the open album; false when it could not be saved.
    using SaveAlbum = std::function<bool()>;

    // What the main window gives the order run.
    struct Options
    {
        bool testMode = false; // the window's mode: production or test web base
        SaveAlbum saveAlbum;   // the album is saved before it is packed
        std::function<void()> openPreview; // the slide show, for "Vista preeliminar"
        Exporter exporter;     // empty: the PDF export of the print set
    };

    Tremalo(QWidget *parent, int productId, int pageCount, int providerId, QDir appDir);
    ~Tremalo() override;

    // The order button: the print-warning check, then a new dialog (the previous one is
    // deleted) on the order page, run modally. The dialog stays a child of the window; null
    // when the order stopped before it.
    static Tremalo *openOrder(MainWindowInterface *window, const Options &options);

    // Starts Dokari of the programs' folder (Platform's) with "-f" and the package path, working
    // in that folder, its output appended to "Dokari.log" there. True when it has started.
    static bool startTransfer(const QString &packagePath);

    void setMainWindow(MainWindowInterface *window) { mainWindow = window; }
    void setBaseUrl(const QUrl &url) { baseUrl = url; }
    void setSaveAlbum(SaveAlbum save) { m_saveAlbum = std::move(save); }
    void setExporter(Exporter exporter) { m_exporter = std::move(exporter); }
    // Points the view at the bare order page.
    void loadOrderPage();

    QWebEngineView *webView() const;
    // The path handed to Dokari (native separators) after a packing; empty before.
    QString handedPackagePath() const { return packagePath; }

private:
    // Every main-frame address of the page, once: what to do once the engine's call has
    // returned, or nothing to let it load.
    std::function<void()> urlChange(const QUrl &url);
    void packOrder(int customer, int order);
    // The package's path, or empty after telling the user why.
    QString buildPackage(int customer, int order);
    // Shows the main window again and tells the user.
    void reportFailure(const QString &text);

    std::unique_ptr<Ui_tremalo> ui;
    OrderPage *m_page = nullptr;
    MainWindowInterface *mainWindow = nullptr;
    int productId = 0;
    int pageCount = 0;
    int providerId = 0;
    QUrl baseUrl;
    QDir appDir;
    QString packagePath;
    SaveAlbum m_saveAlbum;
    Exporter m_exporter;
    bool m_packing = false;
};

} // namespace Gui
