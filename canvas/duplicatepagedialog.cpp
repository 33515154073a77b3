/*
 * Builds the widgets from the generated form, owns that form object and hands out its combo box.
 */
#include "duplicatepagedialog.h"

#include "ui_duplicatepagedialog.h"

namespace Gui {

DuplicatePageDialog::DuplicatePageDialog(QWidget *parent)
    : QDialog(parent)
    , m_form(new Ui::DuplicatePageDialog)
{
    m_form->setupUi(this);
}

DuplicatePageDialog::~DuplicatePageDialog()
{
    delete m_form;
}

QComboBox *DuplicatePageDialog::comboBox() const
{
    return m_form->comboBox;
}

} // namespace Gui
