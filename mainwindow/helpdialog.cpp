/*
 * Shows one help page at a time and keeps in config.cfg which tips are still to come. open()
 * builds the dialog, whose constructor runs init() to choose the page and strike its entry; a tip
 * without an entry sets closed, and open() then deletes the dialog unseen. next() and previous()
 * change the page through TipStrip and leave the file alone.
 */
#include "helpdialog.h"

#include "config.h"
#include "tipstrip.h"
#include "ui_ayudausuario.h"

#include <QDomDocument>
#include <QDomElement>
#include <QPushButton>

namespace Gui {

namespace {

// Must match the file byte for byte, as the entry is searched and struck as text: page 4 gives
// "<modal>4</modal>".
QByteArray modalElement(const QString &text)
{
    return "<modal>" + text.toUtf8() + "</modal>";
}

} // namespace

HelpDialog *HelpDialog::open(QWidget *parent, const QString &programsFolder, int initPage)
{
    auto *dialog = new HelpDialog(parent, programsFolder, initPage);
    if (dialog->closed) {
        delete dialog;
        return nullptr;
    }
    dialog->show();
    return dialog;
}

HelpDialog::HelpDialog(QWidget *parent, const QString &folder, int initPage)
    : QDialog(parent), ui(new Ui::ayudausuario), programsFolder(folder)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    init(initPage);
    connect(ui->anteriorConsejo, &QPushButton::clicked, this, &HelpDialog::previous);
    connect(ui->siguienteConsejo, &QPushButton::clicked, this, &HelpDialog::next);
}

HelpDialog::~HelpDialog()
{
    delete ui;
}

void HelpDialog::init(int initPage)
{
    const QString path = programsFolder + QStringLiteral("/config.cfg");
    QByteArray content;
    const bool readable = Config::readBytes(path, &content);

    if (initPage >= 1 && initPage <= PageCount) {
        page = initPage;
        const QByteArray element = modalElement(QString::number(initPage));
        // Without its entry the tip was shown before. Only that exact entry is struck.
        if (!readable || !content.contains(element))
            closed = true;
        else
            Config::strikeElement(path, content, element);
    } else {
        // Page 1 stays, with nothing struck, when the file is unreadable, is no XML, or its first
        // entry is missing or outside 1 to 7.
        page = 1;
        QDomDocument doc;
        if (readable && doc.setContent(content)) {
            const QDomElement first = doc.elementsByTagName(QStringLiteral("modal")).item(0).toElement();
            const QString text = first.text();
            const int n = text.toInt();
            if (n >= 1 && n <= PageCount) {
                page = n;
                // The entry's own text is used, not the parsed number, so that the bytes match the
                // file.
                Config::strikeElement(path, content, modalElement(text));
            }
        }
    }
    showPage();
}

void HelpDialog::showPage()
{
    // The number is padded to two digits: page 3 loads helpModal03.png.
    ui->frame->setStyleSheet(QStringLiteral("QFrame#frame { background-image: url(:/images/helpModal%1.png); border: none; }")
                                 .arg(page, 2, 10, QLatin1Char('0')));
    strip().show(page);
}

TipStrip HelpDialog::strip() const
{
    return TipStrip(ui->anteriorConsejo, ui->siguienteConsejo, ui->paginas, PageCount);
}

void HelpDialog::next()
{
    // When stepped() gives the same page back, nothing is redrawn.
    const int to = strip().stepped(page, 1);
    if (to != page) {
        page = to;
        showPage();
    }
}

void HelpDialog::previous()
{
    const int to = strip().stepped(page, -1);
    if (to != page) {
        page = to;
        showPage();
    }
}

void HelpDialog::refreshButtons()
{
    strip().refreshButtons(page);
}

} // namespace Gui
