/*
 * Runs an album order from the print service's web pages to the hand-over of a signed package.
 * openOrder() checks what an order needs, builds the dialog and runs it modally; from then on the
 * visited addresses drive it, because urlChange() turns an address into an action or lets it load.
 * A closing address with the order's numbers leads to packOrder(), which has buildPackage() save,
 * export and pack the album, and then starts the transfer on the result. m_packing marks that
 * stretch: the close and failure actions do nothing while it is set.
 */
#include "tremalo.h"

#include "ordernavigation.h"
#include "orderpackage.h"
#include "orderpage.h"
#include "pdfexport.h"
#include "printwarnings.h"
#include "ui_tremalo.h"

#include <config.h>
#include <deploymentsettings.h>
#include <dialogs.h>
#include <logline.h>
#include <mainwindowinterface.h>
#include <pagesequence.h>
#include <platform.h>
#include <serviceendpoints.h>

#include <QIcon>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QWebEngineView>

namespace Gui {

namespace {

DeploymentSettings settingsIn(const QString &programsFolder)
{
    return DeploymentSettings::fromFile(QDir(programsFolder).filePath(DeploymentSettings::fileName()));
}

const char *const WarningIcon = ":/images/warning.png";

} // namespace

// mainWindow and baseUrl are not parameters, so their setters have to run before loadOrderPage().
// The exporter set here is the default until setExporter() replaces it.
Tremalo::Tremalo(QWidget *parent, int productId, int pageCount, int providerId, QDir appDir)
    : QDialog(parent)
    , ui(std::make_unique<Ui_tremalo>())
    , productId(productId)
    , pageCount(pageCount)
    , providerId(providerId)
    , appDir(appDir)
    , m_exporter([](MainWindowInterface *window, const QString &baseName, int customer, int order) {
        return PdfExport::exportToPDF(window, true, baseName, customer, order);
    })
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("tremalo"));
    ui->setupUi(this);
    // The page outlives the view: both are the dialog's children, the view created first.
    m_page = new OrderPage(this);
    m_page->setHandler([this](const QUrl &url) { return urlChange(url); });
    ui->webView->setPage(m_page);
}

// Defined here because the unique_ptr needs the complete Ui_tremalo to delete it, and the header
// only declares that class.
Tremalo::~Tremalo() = default;

QWebEngineView *Tremalo::webView() const
{
    return ui->webView;
}

void Tremalo::loadOrderPage()
{
    QUrl url = baseUrl;
    // Appended to the base's own path, not put in its place: a base path of "/web" becomes
    // "/web/pedido/".
    url.setPath(baseUrl.path() + QStringLiteral("/pedido/"));
    ui->webView->load(url);
}

std::function<void()> Tremalo::urlChange(const QUrl &url)
{
    const OrderNavigation::Decision decision = OrderNavigation::decide(url, baseUrl);
    switch (decision.action) {
    case OrderNavigation::Load:
        return nullptr;
    case OrderNavigation::CompleteOrderPage: {
        const QUrl completed = OrderNavigation::completedOrderPage(baseUrl, productId, pageCount, providerId);
        // Captured by value, since the action runs after this method has returned and its locals
        // are gone. The current load is stopped first so that the completed address takes its
        // place.
        return [this, completed] {
            ui->webView->stop();
            ui->webView->load(completed);
        };
    }
    case OrderNavigation::Cancel:
    case OrderNavigation::Finish:
        // A cancel or finish address that arrives during packing is ignored, because packOrder()
        // then decides when the dialog closes.
        return [this] {
            if (!m_packing)
                close();
        };
    case OrderNavigation::Pack:
        return [this, decision] { packOrder(decision.customer, decision.order); };
    case OrderNavigation::Unreadable:
        return [this, url] {
            if (m_packing)
                return;
            logLine(QStringLiteral(" Pedir album - Direccion de cierre sin numeros de pedido: ") + url.toString());
            reportFailure(tr("No se ha podido realizar su pedido: el servicio de impresión no ha indicado su "
                             "número de pedido. Por favor, inténtelo de nuevo."));
        };
    }
    return nullptr;
}

void Tremalo::packOrder(int customer, int order)
{
    if (m_packing)
        return;
    // Set before the slow work, so a repeated closing address returns at the test above and the
    // order is not packed twice. Both failure paths clear it; after a successful start it stays
    // set.
    m_packing = true;
    logLine(QStringLiteral(" Pedir album - Empaquetando y envio"));

    QSystemTrayIcon tray(QIcon(QStringLiteral(":/images/trayicon_empaquetando.png")));
    tray.setToolTip(tr("Pelmora, empaquetando su album"));
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray.setVisible(true);
        tray.showMessage(tr("Empaquetando álbum"),
                         tr("Pelmora está creando el paquete de su álbum para enviarlo a su imprenta.\nPor "
                            "favor, tenga paciencia."),
                         QSystemTrayIcon::Information, 10000);
    }

    hide();
    QWidget *window = mainWindow ? mainWindow->widget() : nullptr;
    if (window)
        window->hide();

    const QString package = buildPackage(customer, order);
    tray.hide();
    // The user has already been told by buildPackage(), and reportFailure() has brought the main
    // window back, so only the flag is left to reset.
    if (package.isEmpty()) {
        m_packing = false;
        return;
    }

    packagePath = Platform::nativePackagePath(package);
    // The second call runs only when the first returned false: one immediate retry.
    const bool started = startTransfer(packagePath) || startTransfer(packagePath);
    if (started) {
        // Dokari has the order. Closing a hidden dialog would not end the event loop, and a
        // designer left running hidden would go on autosaving: it ends here.
        close();
        if (mainWindow)
            mainWindow->endAfterHandOver();
        return;
    }
    if (window)
        window->show();
    show();
    if (mainWindow) {
        mainWindow->messageBox(QString::fromLatin1(WarningIcon), QMessageBox::Ok, QMessageBox::Ok,
                               tr("Realizar Pedido"),
                               tr("No se ha podido iniciar Dokari para enviar su pedido. El paquete queda "
                                  "guardado y se le ofrecerá enviarlo la próxima vez que inicie Pelmora."));
    }
    // Cleared last, after the message, so that addresses arriving before then are still ignored.
    m_packing = false;
}

QString Tremalo::buildPackage(int customer, int order)
{
    // Saving comes before the export, and a failed save ends the order before a PDF is made.
    // Without a save function the step is skipped.
    if (m_saveAlbum && !m_saveAlbum()) {
        reportFailure(tr("No se ha podido guardar el álbum, así que su pedido no se ha empaquetado ni "
                         "enviado. Por favor, inténtelo de nuevo."));
        return QString();
    }
    // Never logged: it makes the package names.
    const QString signingText = settingsIn(appDir.absolutePath()).packageSigningText();
    // An invalid text is logged and skips the export, so files stays empty.
    const bool signable = OrderPackage::isValidSigningText(signingText);
    if (!signable)
        logLine(QStringLiteral(" Pedir album - El texto de firma de los paquetes no es valido: deben ser 50 "
                               "caracteres ASCII imprimibles"));
    const QString baseName = OrderPackage::baseName(customer, order);
    QStringList files;
    if (signable && m_exporter)
        files = m_exporter(mainWindow, baseName, customer, order);
    const QString package = OrderPackage::pack(files, baseName, signingText);
    if (package.isEmpty()) {
        // Whatever the export left goes too, also after a failed export; an older package stays.
        const QString tmp = appDir.absolutePath() + QStringLiteral("/tmp");
        // The two lists may name the same file; removing one that is already gone merely returns
        // false.
        for (const QString &path : files + PdfExport::printSetPaths(tmp, baseName))
            QFile::remove(path);
        reportFailure(tr("No se ha podido crear el paquete de su pedido, que no se ha enviado. Por favor, "
                         "inténtelo de nuevo."));
    }
    return package;
}

void Tremalo::reportFailure(const QString &text)
{
    // packOrder() may have hidden the main window, so it is shown before this dialog closes and
    // the message appears.
    if (mainWindow && mainWindow->widget())
        mainWindow->widget()->show();
    close();
    if (mainWindow)
        mainWindow->messageBox(QString::fromLatin1(WarningIcon), QMessageBox::Ok, QMessageBox::Ok,
                               tr("Realizar Pedido"), text);
}

bool Tremalo::startTransfer(const QString &packagePath)
{
    const QString programs = Platform::programsDir();
    QProcess process;
    process.setProgram(Platform::programPath(QStringLiteral("Dokari")));
    process.setArguments({QStringLiteral("-f"), packagePath});
    process.setWorkingDirectory(programs);
    // No pipe to the designer: Dokari outlives it.
    const QString log = QDir(programs).filePath(QStringLiteral("Dokari.log"));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(log, QIODevice::Append);
    process.setStandardErrorFile(log, QIODevice::Append);
    // The detached process goes on after the local QProcess is destroyed. True tells only that it
    // started, not that the order was sent.
    return process.startDetached();
}

Tremalo *Tremalo::openOrder(MainWindowInterface *window, const Options &options)
{
    if (!window || !window->pageSequence())
        return nullptr;
    if (!PrintWarnings::check(window, options.openPreview))
        return nullptr;
    logLine(QStringLiteral(" Pedir album - Inicio asistente"));

    const QString programs = window->programsFolder();
    const int provider = Config::readProviderId(QDir(programs).filePath(QStringLiteral("config.cfg")));
    const QUrl base(ServiceEndpoints(settingsIn(programs), options.testMode).webBase());
    // A base without a host stops the order here, before a dialog exists.
    if (!base.isValid() || base.host().isEmpty()) {
        window->messageBox(QString::fromLatin1(WarningIcon), QMessageBox::Ok, QMessageBox::Ok,
                           tr("Realizar Pedido"),
                           tr("No se ha configurado la dirección del servicio de impresión."));
        return nullptr;
    }

    QWidget *parent = window->widget();
    // A finished dialog is kept so that the caller can still query it; the next order deletes it
    // here.
    if (parent)
        qDeleteAll(parent->findChildren<Tremalo *>(QString(), Qt::FindDirectChildrenOnly));
    // Two pages are counted for each entry of the sequence: 12 entries give a page count of 24.
    auto *dialog = new Tremalo(parent, 1, 2 * int(window->pageSequence()->pages().size()), provider, QDir(programs));
    // The setters come before loadOrderPage(), because urlChange() judges addresses against
    // baseUrl.
    dialog->setMainWindow(window);
    dialog->setBaseUrl(base);
    dialog->setSaveAlbum(options.saveAlbum);
    if (options.exporter)
        dialog->setExporter(options.exporter);
    dialog->loadOrderPage();
    Dialogs::exec(dialog);
    return dialog;
}

} // namespace Gui
