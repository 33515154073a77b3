#pragma once

#include <QDialog>

class QComboBox;

namespace Ui {
class DuplicatePageDialog;
}

namespace Gui {

// Asks for the page onto which the current page's background and boxes are copied.
// The page fills the combo box with "1", "2", ... and reads its current index.
class DuplicatePageDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DuplicatePageDialog(QWidget *parent = nullptr);
    ~DuplicatePageDialog() override;

    Ui::DuplicatePageDialog *form() const { return m_form; }
    QComboBox *comboBox() const;

private:
    Ui::DuplicatePageDialog *m_form;
};

} // namespace Gui
