/*
 * Builds the dialog from its generated form and gives the numbered spin boxes names by their use.
 */
#include "setsize.h"

#include "ui_setsize.h"

namespace Gui {

SetSize::SetSize(QWidget *parent)
    : QDialog(parent)
    , m_form(new Ui::SetSize)
{
    m_form->setupUi(this);
}

SetSize::~SetSize()
{
    // This frees only the structure of pointers; the widgets are children of the dialog and go
    // with it.
    delete m_form;
}

QSpinBox *SetSize::heightBox() const { return m_form->spinBox; }
QSpinBox *SetSize::widthBox() const { return m_form->spinBox_2; }
QSpinBox *SetSize::xBox() const { return m_form->spinBox_3; }
QSpinBox *SetSize::yBox() const { return m_form->spinBox_4; }
QSpinBox *SetSize::rotationBox() const { return m_form->spinBox_5; }
QCheckBox *SetSize::lockBox() const { return m_form->checkBox; }

} // namespace Gui
