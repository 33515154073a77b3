/*
 * Runs the wizard in which the user picks a product type, a style and a page count for a new
 * album, fed by the catalogue files under programsFolder. A type button sets productType and
 * refills the style list; choosing a style refills the page counts, the prices and the preview,
 * and a page count updates the picture allowance. The enabled state of btnOk also records whether
 * the chosen style's template is installed, and a click on the preview reads it to decide whether
 * to ask for a download. A separate strip of tips starts from a number kept in config.cfg. Closing
 * is governed by the closable flag.
 */
#include "newalbumdialog.h"

#include "config.h"
#include "dialogs.h"
#include "logline.h"
#include "mainwindow.h"
#include "messageboxstyle.h"
#include "platform.h"
#include "tipstrip.h"
#include "ui_dialognewalbum.h"

#include <QCloseEvent>
#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>


namespace Gui {

// The leading space is part of the marker: a style folder "Boda" is listed as "Boda (descargar)".
// The marker exists only in the list's text, so it has to come off before the name is used as a
// folder or handed to a download.
const QString NewAlbumDialog::DownloadMarker = QStringLiteral(" (descargar)");

namespace {

// A readable, well-formed XML file; false (and an empty document) otherwise.
bool readDocument(const QString &path, QDomDocument *doc)
{
    QByteArray bytes;
    return Config::readBytes(path, &bytes) && doc->setContent(bytes);
}

// Texts come in document order and from elements at any depth. An element without text still gives
// an empty entry, so callers check what they get.
QStringList elementTexts(const QDomDocument &doc, const QString &tag)
{
    QStringList texts;
    const QDomNodeList list = doc.elementsByTagName(tag);
    for (int i = 0; i < list.size(); ++i)
        texts << list.item(i).toElement().text();
    return texts;
}

// A name read from a catalogue file is joined to a folder only when it is one plain component.
bool usableName(const QString &name, const char *what)
{
    if (Platform::isPlainPathComponent(name))
        return true;
    qWarning("Catalogue %s skipped, not a plain name: %s", what, qUtf8Printable(name));
    return false;
}

// The preview picture of template T: the last non-empty "PreviewImage" of its entries.
QString previewPicture(const QDomDocument &config, const QString &templateName)
{
    // The loop runs to the end on purpose, so a later entry replaces an earlier one. An entry
    // whose picture is empty or refused leaves the one found before it in place.
    QString picture;
    const QDomNodeList list = config.elementsByTagName(QStringLiteral("template"));
    for (int i = 0; i < list.size(); ++i) {
        const QDomElement e = list.item(i).toElement();
        const QString p = e.attribute(QStringLiteral("PreviewImage"));
        if (e.attribute(QStringLiteral("nameID")) == templateName && !p.isEmpty() && usableName(p, "preview"))
            picture = p;
    }
    return picture;
}

// The printed page counts a style may offer. The catalogue comes from the server: a count far
// out of this range (a damaged file) would make a list without end.
constexpr int MaxPrintedPages = 1000;

struct PageCounts
{
    int minimum = 0;
    int maximum = 0;
    int step = 0;
};

// Only the first "product" element counts. A missing or non-numeric attribute reads as 0, and the
// values must stay in the order of the struct's fields.
PageCounts pageCounts(const QDomDocument &info)
{
    const QDomElement product = info.elementsByTagName(QStringLiteral("product")).item(0).toElement();
    return {product.attribute(QStringLiteral("minPages")).toInt(),
            product.attribute(QStringLiteral("maxPages")).toInt(),
            product.attribute(QStringLiteral("incremento")).toInt()};
}

// False, with a log line, for a style whose counts are out of range: it is not offered.
bool saneCounts(const PageCounts &counts, const QString &style)
{
    // With both ends bounded, the list selectTipo builds has at most 1001 entries (0 to 1000 in
    // steps of 1). The step is not judged here; selectTipo deals with one below 1.
    if (counts.minimum >= 0 && counts.maximum <= MaxPrintedPages)
        return true;
    logLine(QStringLiteral(" Estilo descartado, numero de paginas fuera de rango: ") + style + QLatin1Char(' ')
            + QString::number(counts.minimum) + QStringLiteral("-") + QString::number(counts.maximum));
    return false;
}

} // namespace

NewAlbumDialog::NewAlbumDialog(QWidget *parent, const QString &folder, WindowCalls calls)
    : QDialog(parent), ui(new Ui::DialogNewAlbum), programsFolder(folder), windowCalls(std::move(calls))
{
    logLine(QStringLiteral(" New Album Dialog!"));
    ui->setupUi(this);

    QFile versionFile(catalogueFile(QStringLiteral("current.version")));
    if (versionFile.exists() && versionFile.open(QIODevice::ReadOnly)) {
        ui->version->setText(QString::fromUtf8(versionFile.readAll()).remove(QLatin1Char(' ')));
    } else {
        ui->label_5->hide();
        ui->version->hide();
    }

    ui->frmProducts->hide();
    // The header keeps the new-styles button's place while the window hides it: the heading of
    // the background picture stands there, the logo frame stays at the right.
    QSizePolicy stylesPlace = ui->btnNewStyles->sizePolicy();
    // Without this the layout would close the gap each time setNewStylesShown hides the button.
    stylesPlace.setRetainSizeWhenHidden(true);
    ui->btnNewStyles->setSizePolicy(stylesPlace);
    adjustSize();

    connect(ui->btnAlbum, &QPushButton::clicked, this, &NewAlbumDialog::albumClicked);
    connect(ui->btnLienzo, &QPushButton::clicked, this, &NewAlbumDialog::lienzoClicked);
    connect(ui->btnTarjeta, &QPushButton::clicked, this, &NewAlbumDialog::tarjetaClicked);
    connect(ui->btnCalendario, &QPushButton::clicked, this, &NewAlbumDialog::calendarioClicked);
    connect(ui->btnCamiseta, &QPushButton::clicked, this, &NewAlbumDialog::camisetaClicked);
    connect(ui->cmbTipo, &QComboBox::currentTextChanged, this, &NewAlbumDialog::selectTipo);
    connect(ui->cmbPags, &QComboBox::currentTextChanged, this, &NewAlbumDialog::cmbPagsChanged);
    connect(ui->imagenes, &QPushButton::clicked, this, &NewAlbumDialog::callBrowser);
    connect(ui->anteriorConsejo, &QPushButton::clicked, this, &NewAlbumDialog::previous);
    connect(ui->siguienteConsejo, &QPushButton::clicked, this, &NewAlbumDialog::next);
    connect(ui->btnOk, &QPushButton::clicked, this, &NewAlbumDialog::createClicked);
    connect(ui->btnOpen, &QPushButton::clicked, this, &NewAlbumDialog::openClicked);
    connect(ui->btnNewStyles, &QPushButton::clicked, this, &NewAlbumDialog::newStylesClicked);

    // The signals are connected by now, so filling the lists in albumClicked already runs the
    // slots. When the albums folder holds no usable style, the compatibility warning comes up from
    // here, before the constructor has returned.
    tipPage = 1;
    init();
    albumClicked();
}

NewAlbumDialog::~NewAlbumDialog()
{
    // Frees only the form's struct of pointers; the widgets are children of the dialog and go with
    // it.
    delete ui;
}

QString NewAlbumDialog::albumName() const
{
    return ui->txtName->text();
}

void NewAlbumDialog::setAlbumName(const QString &name)
{
    ui->txtName->setText(name);
}

QString NewAlbumDialog::chosenStyle() const
{
    return ui->cmbTipo->currentText();
}

int NewAlbumDialog::chosenPageCount() const
{
    return ui->cmbPags->currentText().toInt();
}

// The list is built in ascending order, so its first entry is the smallest and its last the
// largest. An empty list gives an empty text and so 0, here as in the two neighbouring methods.
int NewAlbumDialog::smallestPageCount() const
{
    return ui->cmbPags->itemText(0).toInt();
}

int NewAlbumDialog::largestPageCount() const
{
    return ui->cmbPags->itemText(ui->cmbPags->count() - 1).toInt();
}

void NewAlbumDialog::setNewStylesShown(bool shown)
{
    ui->btnNewStyles->setVisible(shown);
}

void NewAlbumDialog::offerQuit(const QString &text)
{
    ui->btnCancelar->setText(text);
    // The unique connection lets this be called again with another text without quitClicked
    // running twice for one click.
    connect(ui->btnCancelar, &QPushButton::clicked, this, &NewAlbumDialog::quitClicked, Qt::UniqueConnection);
}

// Leaves btnOk alone, since its state belongs to selectTipo and tells whether the style is
// installed.
void NewAlbumDialog::setThemeChoice(bool themeOnly)
{
    const QList<QWidget *> fixed{ui->frmProducts, ui->btnOpen, ui->txtName, ui->cmbTipo, ui->cmbPags};
    for (QWidget *widget : fixed)
        widget->setEnabled(!themeOnly);
    if (themeOnly)
        ui->btnCancelar->setEnabled(true);
}

QString NewAlbumDialog::catalogueFile(const QString &relative) const
{
    return programsFolder + QLatin1Char('/') + relative;
}

// --- product types and styles ---

void NewAlbumDialog::chooseType(const QString &word, int button)
{
    // The word is also the folder name under "products/", and it must be set before selectProduct
    // reads it. The button number is an index into the array below, so the two have to be kept in
    // the same order.
    productType = word;
    QPushButton *const buttons[] = {ui->btnAlbum, ui->btnLienzo, ui->btnTarjeta, ui->btnCalendario, ui->btnCamiseta};
    for (QPushButton *b : buttons)
        b->setChecked(false);
    buttons[button]->setChecked(true);
    selectProduct();
}

void NewAlbumDialog::albumClicked() { chooseType(QStringLiteral("albums"), 0); }
void NewAlbumDialog::lienzoClicked() { chooseType(QStringLiteral("lienzos"), 1); }
void NewAlbumDialog::tarjetaClicked() { chooseType(QStringLiteral("tarjetas"), 2); }
void NewAlbumDialog::calendarioClicked() { chooseType(QStringLiteral("calendarios"), 3); }
void NewAlbumDialog::camisetaClicked() { chooseType(QStringLiteral("camisetas"), 4); }

void NewAlbumDialog::selectProduct()
{
    if (productType.isEmpty())
        return;
    const QString typeFolder = catalogueFile(QStringLiteral("products/") + productType);
    QStringList styles;
    for (const QString &name : QDir(typeFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (usableName(name, "style"))
            styles << name;

    if (styles.isEmpty()) {
        compatibilityWarning();
        // A test's replacement for the process end can return, and then there is nothing to list.
        return;
    }

    QDomDocument config;
    // The result can be ignored: a failed read leaves an empty document, in which no preview is
    // found.
    readDocument(catalogueFile(QStringLiteral("config.cfg")), &config);
    for (auto it = styles.begin(); it != styles.end();) {
        // A reference, so adding the marker below changes the list entry itself. The paths are
        // built from it before that, while it is still the bare folder name.
        QString &style = *it;
        QDomDocument info;
        if (!readDocument(typeFolder + QLatin1Char('/') + style + QStringLiteral("/info.product"), &info)) {
            // A style without a readable info.product stays listed and unmarked; choosing it makes
            // selectTipo return early.
            ++it;
            continue;
        }
        if (!saneCounts(pageCounts(info), style)) {
            it = styles.erase(it);
            continue;
        }
        for (const QString &t : elementTexts(info, QStringLiteral("template"))) {
            if (!usableName(t, "template"))
                continue;
            const QString picture = previewPicture(config, t);
            QString installed = catalogueFile(QStringLiteral("templates/") + t);
            if (!picture.isEmpty())
                installed += QLatin1Char('/') + picture;
            // Without a preview picture the path is the template's folder, so the folder's
            // existence decides. The first template found ends the check for this style.
            if (QFileInfo::exists(installed))
                break;
            if (!style.endsWith(DownloadMarker))
                style += DownloadMarker;
        }
        ++it;
    }

    // Unmarked styles go before marked ones, each group still in name order, so the one selected
    // first is a marked one only when there is no other.
    QStringList ordered;
    QStringList marked;
    for (const QString &s : styles)
        (s.contains(QLatin1String("(descargar)")) ? marked : ordered) << s;
    ordered += marked;

    ui->cmbTipo->clear();
    ui->cmbTipo->addItems(ordered);
    // Every style refused: an album can still be opened.
    if (!ordered.isEmpty())
        selectTipo(ordered.first());
}

// Takes the list's text with or without the marker. Each early return leaves the description, page
// counts, prices and preview as they were.
void NewAlbumDialog::selectTipo(QString tipo)
{
    const QString style = QString(tipo).remove(DownloadMarker);
    if (productType.isEmpty() || !Platform::isPlainPathComponent(style))
        return;
    const QString styleFolder = catalogueFile(QStringLiteral("products/") + productType + QLatin1Char('/') + style);
    QDomDocument info;
    if (!readDocument(styleFolder + QStringLiteral("/info.product"), &info))
        return;

    // A file changed since the list was made is refused all the same.
    const PageCounts range = pageCounts(info);
    if (!saneCounts(range, style))
        return;
    ui->styleDes->setText(elementTexts(info, QStringLiteral("descripcion")).value(0));
    productSettings.minPages = range.minimum;
    productSettings.maxPages = range.maximum;
    productSettings.incremento = range.step;

    // A step below 1 would never reach the maximum: only the minimum is offered then.
    QStringList counts;
    // Held in 64 bits because the step is unchecked: a huge one added to an int would overflow
    // before the comparison could end the loop. With 20 to 40 in steps of 10 the list is 20, 30,
    // 40; a minimum above the maximum gives an empty list.
    const qint64 step = productSettings.incremento;
    for (qint64 n = productSettings.minPages; n <= productSettings.maxPages; n += step) {
        counts << QString::number(n);
        if (step <= 0)
            break;
    }
    ui->cmbPags->clear();
    ui->cmbPags->addItems(counts);
    // Called directly as well, because a list that was empty and stays empty sends no change
    // signal; the text then speaks of 0 pictures.
    cmbPagsChanged(ui->cmbPags->currentText());

    QDomDocument config;
    readDocument(catalogueFile(QStringLiteral("config.cfg")), &config);
    for (const QString &t : elementTexts(info, QStringLiteral("template"))) {
        const QDomNodeList products = config.elementsByTagName(QStringLiteral("product"));
        for (int i = 0; i < products.size(); ++i) {
            const QDomElement e = products.item(i).toElement();
            if (e.attribute(QStringLiteral("idProducto")) != ui->cmbTipo->currentText())
                continue;
            productSettings.basePrice = e.attribute(QStringLiteral("basePrice")).toDouble();
            productSettings.pagePrice = e.attribute(QStringLiteral("pagePrice")).toDouble();
        }
        if (!usableName(t, "template"))
            continue;
        const QString picture = previewPicture(config, t);
        QPixmap preview(catalogueFile(QStringLiteral("templates/") + t + QLatin1Char('/') + picture));
        // No picture in the installed template means it has to be downloaded: the copy in the
        // style's own folder is shown instead and btnOk is disabled, which callBrowser relies on.
        // With several templates, the last usable one decides.
        if (preview.isNull()) {
            preview = QPixmap(styleFolder + QLatin1Char('/') + picture);
            ui->btnOk->setEnabled(false);
        } else {
            ui->btnOk->setEnabled(true);
        }
        if (!picture.isEmpty()) {
            ui->imagenes->setIcon(QIcon(preview));
            ui->imagenes->setIconSize(QSize(538, 368));
        }
    }
}

void NewAlbumDialog::selectTemplate(Gui::SceneItem *)
{
}

void NewAlbumDialog::cmbPagsChanged(QString numPages)
{
    // Three pictures per page, so 24 pages announce 72. The 64-bit product cannot overflow for any
    // int, and an empty text counts as 0.
    const qint64 pictures = 3 * qint64(numPages.toInt());
    ui->pageDes->setText(QStringLiteral("Podrás colocar hasta ") + QString::number(pictures) + QStringLiteral(" imágenes."));
}

void NewAlbumDialog::callBrowser()
{
    // A disabled btnOk stands for a style not installed; for an installed one the click does
    // nothing.
    if (!ui->btnOk->isEnabled())
        emit slotDownloadStyles(ui->cmbTipo->currentText().remove(DownloadMarker));
}

// Both answers end the program; Yes only opens the site first. An empty function in windowCalls is
// skipped.
void NewAlbumDialog::compatibilityWarning()
{
    QMessageBox box;
    box.setLocale(locale());
    box.setIconPixmap(QPixmap(QStringLiteral(":/images/warning.png")));
    // The standard buttons must exist before the default is set and before box.button() is used to
    // rename them, as it returns null for a button not in the box.
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
    box.setStyleSheet(MessageBoxStyle::sheet());
    box.setWindowIcon(QIcon(QStringLiteral(":/images/trayicon_normal.png")));
    box.setDefaultButton(QMessageBox::Cancel);
    box.setText(QStringLiteral("Su versión de Pelmora no es compatible con la actualización actual.\n\n"
                               "Por favor, instale la nueva versión de Pelmora."));
    box.setWindowTitle(QStringLiteral("Advertencia de compatibilidad"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Salir"));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Descargar"));
    box.adjustSize();
    // The window says so when no browser starts.
    if (Dialogs::exec(&box) == QMessageBox::Yes && windowCalls.openSite)
        windowCalls.openSite();
    // The program ends here; an open album is saved first rather than lost.
    if (windowCalls.saveOpenAlbum)
        windowCalls.saveOpenAlbum();
    // Has to come last: the process ends at once, so nothing placed after it would run.
    MainWindow::endProcess(0);
}

// --- start-up tips ---

void NewAlbumDialog::init()
{
    // A number from 1 to TipCount in the "mini" element picks the first tip; a missing, unreadable
    // or out-of-range one gives tip 1 and leaves the file alone.
    const QString path = catalogueFile(QStringLiteral("config.cfg"));
    QByteArray content;
    QDomDocument doc;
    tipPage = 1;
    if (Config::readBytes(path, &content) && doc.setContent(content)) {
        const QString text = doc.elementsByTagName(QStringLiteral("mini")).item(0).toElement().text();
        const int n = text.toInt();
        if (n >= 1 && n <= TipCount) {
            tipPage = n;
            // The element is rebuilt from the text as read, not from the number, so that "03" is
            // looked for as "<mini>03</mini>" and matches the bytes of the file.
            Config::strikeElement(path, content, "<mini>" + text.toUtf8() + "</mini>");
        }
    }
    showTip();
}

void NewAlbumDialog::showTip()
{
    // The number is padded to two digits: tip 3 shows helpMini03.png, tip 12 helpMini12.png.
    ui->consejos->setStyleSheet(QStringLiteral("QGraphicsView { background-image: url(:/images/helpMini%1.png); border: none; }")
                                    .arg(tipPage, 2, 10, QLatin1Char('0')));
    strip().show(tipPage);
}

// Made anew for each use from the form's widgets; the current tip lives in tipPage and is passed
// in with every call.
TipStrip NewAlbumDialog::strip() const
{
    return TipStrip(ui->anteriorConsejo, ui->siguienteConsejo, ui->paginas, TipCount);
}

void NewAlbumDialog::next()
{
    const int to = strip().stepped(tipPage, 1);
    // An unchanged number means there was no step to take, and the tip is not drawn again.
    if (to != tipPage) {
        tipPage = to;
        showTip();
    }
}

void NewAlbumDialog::previous()
{
    const int to = strip().stepped(tipPage, -1);
    if (to != tipPage) {
        tipPage = to;
        showTip();
    }
}

void NewAlbumDialog::refreshButtons()
{
    strip().refreshButtons(tipPage);
}

// --- closing ---

void NewAlbumDialog::setClosable(bool b)
{
    // Setting false does not remove the connection made for true; the button still calls reject,
    // which checks the flag itself. Repeated calls with true connect only once.
    closable = b;
    if (b)
        connect(ui->btnCancelar, &QPushButton::clicked, this, &NewAlbumDialog::reject, Qt::UniqueConnection);
}

// Does not go through reject, so the flag is tested in both places.
void NewAlbumDialog::closeEvent(QCloseEvent *event)
{
    if (closable)
        event->accept();
    else
        event->ignore();
}

// The Escape key arrives here rather than in closeEvent, so without this check it would dismiss a
// dialog that must stay open.
void NewAlbumDialog::reject()
{
    if (closable)
        QDialog::reject();
}

} // namespace Gui
