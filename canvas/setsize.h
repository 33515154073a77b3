#pragma once

#include <QDialog>

class QCheckBox;
class QSpinBox;

namespace Ui {
class SetSize;
}

namespace Gui {

// Shows and edits one box's size and top-left corner in millimetres, its rotation and its lock.
// The opener fills and reads the widgets.
class SetSize : public QDialog
{
    Q_OBJECT

public:
    // No box is smaller than a millimetre either way.
    static constexpr int MinimumSize = 1;

    explicit SetSize(QWidget *parent = nullptr);
    ~SetSize() override;

    Ui::SetSize *form() const { return m_form; }
    QSpinBox *heightBox() const;
    QSpinBox *widthBox() const;
    QSpinBox *xBox() const;
    QSpinBox *yBox() const;
    QSpinBox *rotationBox() const;
    QCheckBox *lockBox() const;

private:
    Ui::SetSize *m_form;
};

} // namespace Gui
