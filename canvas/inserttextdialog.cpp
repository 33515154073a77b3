/*
 * Edits a text box's content, font and colours in a form and copies them to the box's record when
 * the dialog is accepted. The two colours are kept in members, not read from the form, so the
 * caller presets them with the setters; otherwise invalid colours are written.
 */
#include "inserttextdialog.h"

#include "dialogs.h"
#include "page.h"
#include "textcontainer.h"

#include <containerdata.h>

#include "ui_fontchooser.h"

namespace Gui {

InsertTextDialog::InsertTextDialog(QWidget *parent)
    : QDialog(parent)
    , m_form(new Ui::FontChooser)
{
    m_form->setupUi(this);
    connect(this, &QDialog::accepted, this, &InsertTextDialog::slotAccepted);
    connect(m_form->pushButtonSelectFontColor, &QPushButton::pressed, this, &InsertTextDialog::selectFontColor);
}

InsertTextDialog::~InsertTextDialog()
{
    delete m_form;
}

QString InsertTextDialog::swatchStyle(const QColor &colour)
{
    return QStringLiteral("background-color: ") + colour.name() + QStringLiteral(";\nborder: 1px solid  #CCCCCC;\n");
}

void InsertTextDialog::slotAccepted()
{
    // The pointer turns null when the box is deleted while the dialog is open; then nothing is
    // written.
    if (!m_target)
        return;
    if (m_newBox && m_target->page())
        m_target->page()->addContainer(m_target);
    ContainerData *record = m_target->record();
    record->textstring = m_form->textEdit->toPlainText();
    record->bold = m_form->chkBold->isChecked();
    record->underline = m_form->chkUnderline->isChecked();
    record->italic = m_form->chkItalic->isChecked();
    record->overline = m_form->chkOverline->isChecked();
    record->forecolor = m_textColor;
    record->backgroundcolor = m_backgroundColor;
    record->size = m_form->lineEditFontSize->value();
    // Built from the size and style flags stored just above, so it has to come after them.
    record->font = Container::recordFont(record->size, m_form->fontComboBox->currentFont().family(), record->bold,
                                         record->italic, record->underline, record->overline);
    record->used = true;
}

void InsertTextDialog::selectFontColor()
{
    const QColor colour = Dialogs::getColor(Qt::white, nullptr);
    // A cancelled colour dialog gives an invalid colour; the former colour and swatch stay.
    if (!colour.isValid())
        return;
    m_textColor = colour;
    m_form->frameFontColor->setStyleSheet(swatchStyle(colour));
}

void InsertTextDialog::selectBackgroundColor()
{
    const QColor colour = Dialogs::getColor(Qt::white, nullptr);
    if (colour.isValid())
        m_backgroundColor = colour;
}

} // namespace Gui
