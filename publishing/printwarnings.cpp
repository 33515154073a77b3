/*
 * Counts the boxes that would print badly and, if there are any, asks the user whether to go on
 * with the order. check() drives it: count() walks the pages, createBox() builds the message box
 * around text(), and the button pressed becomes the answer. Only "Continuar" or a count without
 * warnings lets the order proceed.
 */
#include "printwarnings.h"

#include <container.h>
#include <containerdata.h>
#include <dialogs.h>
#include <mainwindowinterface.h>
#include <messageboxstyle.h>
#include <page.h>
#include <pagesequence.h>

#include <QAbstractButton>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QPixmap>
#include <QWidget>

#include <memory>

namespace Gui {

namespace {

void countPage(const Page *page, PrintWarnings::Counts *counts)
{
    for (const Container *box : page->containers()) {
        const ContainerData *record = box->record();
        // A box without a record is treated as a picture box. Clipart is set apart first and never
        // counts as an empty text or picture.
        const bool clipart = record && record->isClipart;
        const bool text = record && record->isText;
        const bool empty = box->imageFile() == Container::EmptyImage;
        // An unused record means the text was not accepted; the print set leaves such a box out.
        if (!clipart && text && !(record && record->used))
            ++counts->emptyTexts;
        if (!clipart && !text && empty)
            ++counts->emptyPictures;
        // Quality matters only where there is an image, so an empty box is not reported a second
        // time as a poor one.
        if (!empty && box->quality() == 0)
            ++counts->lowQuality;
        if (!empty && box->quality() == 1)
            ++counts->mediumQuality;
    }
}

} // namespace

PrintWarnings::Counts PrintWarnings::count(const PageSequence *sequence)
{
    Counts counts;
    // No sequence means zero everywhere, which check() takes as nothing to warn about.
    if (!sequence)
        return counts;
    for (const Page *page : sequence->pages())
        countPage(page, &counts);
    for (const Page *page : sequence->specialPages())
        countPage(page, &counts);
    return counts;
}

// The total leaves medium quality out: 2 empty texts, 1 empty picture and 3 poor images are
// announced as 6, whatever mediumQuality holds.
QString PrintWarnings::text(const Counts &counts)
{
    // "vacías" and "vacíos" carry a soft hyphen after the "í".
    return QObject::tr("Hemos encontrado ") + QString::number(counts.warnings())
           + QObject::tr(" advertencias de impresión:\n\n-") + QString::number(counts.emptyTexts)
           + QObject::tr(" cajas de texto vací\u00ADas\n-") + QString::number(counts.emptyPictures)
           + QObject::tr(" cajas de imágenes vací\u00ADas\n-")
           + QObject::tr("* Las imágenes y textos vací\u00ADos no se imprimirán.\n\n-")
           + QString::number(counts.lowQuality) + QObject::tr(" imágenes de baja calidad\n")
           + QObject::tr("* Recomendamos reemplazar por otras de más calidad, o moverlas en cajas más "
                         "pequeñas.\n\n\n")
           + QObject::tr("¿Desea continuar con el pedido?");
}

QMessageBox *PrintWarnings::createBox(const Counts &counts)
{
    auto *box = new QMessageBox;
    box->setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    box->setIconPixmap(QPixmap(QStringLiteral(":images/warning.png")));
    box->setStyleSheet(MessageBoxStyle::sheet());
    box->setWindowIcon(QIcon(QStringLiteral(":/images/logo.png")));
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::Retry | QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Cancel);
    // Esc and closing the window count as Cancel, so the order goes on only when the user says so.
    box->setEscapeButton(QMessageBox::Cancel);
    box->setWindowTitle(QObject::tr("Advertencia de impresión"));
    box->setText(text(counts));
    if (box->locale().territory() == QLocale::Spain) {
        // The buttons exist because setStandardButtons ran above; button() would give null for one
        // not set there.
        box->button(QMessageBox::Yes)->setText(QStringLiteral("Continuar"));
        box->button(QMessageBox::Retry)->setText(QStringLiteral("Vista preeliminar"));
        box->button(QMessageBox::Cancel)->setText(QStringLiteral("Cancelar"));
    }
    box->adjustSize();
    return box;
}

bool PrintWarnings::check(MainWindowInterface *window, const std::function<void()> &openPreview)
{
    const Counts counts = count(window ? window->pageSequence() : nullptr);
    // Medium-quality photos alone raise no box: it would report 0 warnings of every kind.
    if (counts.warnings() == 0)
        return true;
    if (window && window->widget())
        window->widget()->setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    // The box has no parent, so the pointer frees it on every way out.
    std::unique_ptr<QMessageBox> box(createBox(counts));
    if (window && window->widget())
        box->setLocale(window->widget()->locale());
    const int answer = Dialogs::exec(box.get());
    if (answer == QMessageBox::Yes)
        return true;
    // After the preview the answer is still false: the order has to be started again, which
    // repeats the check on the album as it then is. An empty openPreview is skipped.
    if (answer == QMessageBox::Retry && openPreview)
        openPreview();
    return false;
}

} // namespace Gui
