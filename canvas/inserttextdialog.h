#pragma once

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QString>

namespace Ui {
class FontChooser;
}

namespace Gui {

class TextContainer;

// The modal text editor of a text box (form "FontChooser"). On Ok it writes the target's record.
class InsertTextDialog : public QDialog
{
    Q_OBJECT

public:
    explicit InsertTextDialog(QWidget *parent = nullptr);
    ~InsertTextDialog() override;

    Ui::FontChooser *form() const { return m_form; }
    bool isNewBox() const { return m_newBox; }
    // A new box is added to its target's page on acceptance.
    void setNewBox(bool newBox) { m_newBox = newBox; }
    TextContainer *target() const { return m_target; }
    void setTarget(TextContainer *target) { m_target = target; }
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &colour) { m_textColor = colour; }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &colour) { m_backgroundColor = colour; }

    // The swatch's style for a text colour.
    static QString swatchStyle(const QColor &colour);

public slots:
    void slotAccepted();
    void selectFontColor();
    void selectBackgroundColor();

private:
    bool m_newBox = false;
    QPointer<TextContainer> m_target;
    Ui::FontChooser *m_form;
    QColor m_textColor;
    QColor m_backgroundColor;
};

} // namespace Gui
