/*
 * Shows a text box whose content and style come from its record. Drawing reads the record each
 * time, for the screen and for output alike, with the area and the font depending on pixelsPerMm.
 * A double click or the menu opens the editing dialog, which is filled from the record and given
 * the box as its target. Drops are passed to the current page if they carry a layout, and have no
 * effect otherwise.
 */
#include "textcontainer.h"

#include "dialogs.h"
#include "dragtext.h"
#include "inserttextdialog.h"
#include "mainwindowinterface.h"
#include "page.h"
#include "resizer.h"

#include <containerdata.h>

#include <QCheckBox>
#include <QFontComboBox>
#include <QGraphicsSceneDragDropEvent>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>

#include <cmath>

#include "ui_fontchooser.h"

namespace Gui {

TextContainer::TextContainer()
{
    setFlag(QGraphicsItem::ItemIsMovable, false);
    setFlag(QGraphicsItem::ItemIsSelectable, true);
    setFlag(QGraphicsItem::ItemIsFocusable, true);
    m_record->isText = true;
    // Edge handles of its own in place of the picture box's.
    for (int index : {1, 3, 4, 6})
        replaceResizer(index);
    // Runs after the replacement, since new graphics items start out visible and would otherwise
    // stay so.
    for (int i = 0; i < ResizerCount; ++i)
        resizer(i)->setVisible(false);
    // Inside a constructor this calls the version of this class, even when a derived class
    // overrides it.
    updateHandles();
}

TextContainer::~TextContainer() = default;

void TextContainer::updateHandles()
{
    Container::updateHandles();
}

// The style fields are copied one by one, so a new text field in the record must be added here
// unless copyCommonInto carries it. The caller receives a new box that is not yet in a scene by
// anything done here.
Container *TextContainer::clone()
{
    auto *copy = new TextContainer;
    ContainerData *record = copy->record();
    record->isText = true;
    record->rotation = m_record->rotation;
    record->zIndex = m_record->zIndex;
    record->textstring = m_record->textstring;
    record->bold = m_record->bold;
    record->underline = m_record->underline;
    record->fixedwidth = m_record->fixedwidth;
    record->italic = m_record->italic;
    record->overline = m_record->overline;
    record->forecolor = m_record->forecolor;
    record->backgroundcolor = m_record->backgroundcolor;
    record->size = m_record->size;
    record->font = m_record->font;
    copyCommonInto(copy);
    return copy;
}

QFont TextContainer::drawingFont(const ContainerData *data, int pixelsPerMm)
{
    QFont font = data->font;
    // The stored size stays as it is; a size never chosen (0) draws at 12 points.
    int points = data->size > 0 ? font.pointSize() : 12;
    // pointSize() is -1 for a font whose size was set in pixels; the stored size stands in for it.
    if (points <= 0)
        points = data->size > 0 ? data->size : 12;
    // Output enlarges the size and truncates it: 24 points give 24 * 1.3333 - 1 = 30.99, drawn at
    // 30. One point would come out as 0, which the lower bound of 1 below catches, as QFont
    // rejects sizes of zero or less.
    if (pixelsPerMm > 0)
        points = int(std::trunc(points * 1.3333 - 1));
    font.setPointSize(qMax(points, 1));
    return font;
}

void TextContainer::drawContents(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *, bool forOutput,
                                 bool, bool, int pixelsPerMm, QColor)
{
    // Paired with the restore at the end, so that the pen and font set here do not leak into
    // whatever is painted next.
    painter->save();
    const QRectF R = targetRect(pixelsPerMm);
    // An invalid colour means no background: what lies below the box shows through.
    if (m_record->backgroundcolor.isValid())
        painter->fillRect(R, QBrush(m_record->backgroundcolor, Qt::SolidPattern));
    painter->setPen(m_record->forecolor);
    painter->setFont(drawingFont(m_record, pixelsPerMm));
    if (!m_record->textstring.isEmpty())
        painter->drawText(R, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_record->textstring);
    // Drawn after the text, so the border lies on top of it. Its rectangle is centred on the
    // origin and scaled: 200 x 100 with a scale of 1.1 gives (-110, -55) and 220 x 110.
    if (hasBorder()) {
        const QPixmap border = borderPicture();
        const double s = boundingScale();
        const double W = R.width();
        const double H = R.height();
        painter->drawPixmap(QRectF(-W * s / 2, -H * s / 2, W * s, H * s), border, QRectF(border.rect()));
    }
    if (isBoxSelected() && !forOutput)
        drawSelectionFrame(painter, rect(), false);
    painter->restore();
}

QMenu *TextContainer::createContextMenu()
{
    auto *menu = new QMenu;
    connect(menu->addAction(tr("Delete container")), &QAction::triggered, this, &Container::Delete);
    connect(menu->addAction(tr("Select border...")), &QAction::triggered, this, &Container::SelectMark);
    connect(menu->addAction(tr("Modify text or style...")), &QAction::triggered, this, &TextContainer::ModifyText);
    menu->addSeparator();
    connect(menu->addAction(tr("Send to back")), &QAction::triggered, this, &Container::SendToBack);
    connect(menu->addAction(tr("Bring to front")), &QAction::triggered, this, &Container::SendToFront);
    connect(menu->addAction(tr("Move to Back")), &QAction::triggered, this, &Container::MoveToBack);
    connect(menu->addAction(tr("Move to Front")), &QAction::triggered, this, &Container::MoveToFront);
    menu->addSeparator();
    connect(menu->addAction(tr("Rotate 90° Right")), &QAction::triggered, this, &Container::Rotate90Right);
    connect(menu->addAction(tr("Rotate 90° Left")), &QAction::triggered, this, &Container::Rotate90Left);
    return menu;
}

void TextContainer::showContextMenu(const QPoint &screenPosition)
{
    QMenu *menu = createContextMenu();
    // popup returns at once while the menu is still open, so the menu has to delete itself when it
    // closes; nothing else here frees it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(screenPosition);
}

// Nothing is read back after exec returns, so any change reaches the box through the target set on
// the dialog. The fields must be filled before exec, and the dialog lives only until this method
// ends. Without a main window it opens with no parent.
void TextContainer::ModifyText()
{
    MainWindowInterface *window = mainWindow();
    InsertTextDialog dialog(window ? window->widget() : nullptr);
    dialog.setNewBox(false);
    Ui::FontChooser *form = dialog.form();
    form->textEdit->setPlainText(m_record->textstring);
    form->fontComboBox->setCurrentFont(m_record->font);
    form->lineEditFontSize->setValue(m_record->size);
    form->chkBold->setChecked(m_record->bold);
    form->chkUnderline->setChecked(m_record->underline);
    form->chkItalic->setChecked(m_record->italic);
    form->chkOverline->setChecked(m_record->overline);
    dialog.setTextColor(m_record->forecolor);
    form->frameFontColor->setStyleSheet(InsertTextDialog::swatchStyle(m_record->forecolor));
    dialog.setBackgroundColor(m_record->backgroundcolor);
    dialog.setTarget(this);
    Dialogs::exec(&dialog);
}

void TextContainer::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *)
{
    // The base class handler is not called, so a double click does nothing here but open the
    // dialog.
    ModifyText();
}

void TextContainer::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    // Tested before the window is looked up: a drop without the layout prefix ends here and does
    // not reach the page.
    if (!DragText::hasPrefix(dropText(event->mimeData()), DragText::Layout))
        return;
    MainWindowInterface *window = mainWindow();
    if (!window || !window->currentPage())
        return;
    window->currentPage()->handleDrop(event);
}

} // namespace Gui
