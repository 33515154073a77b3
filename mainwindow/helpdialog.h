#pragma once

#include <QDialog>
#include <QString>

namespace Ui {
class ayudausuario;
}

namespace Gui {

class TipStrip;

// The tip window: one of seven help pages with a counter and paging buttons. Each tip shows once:
// config.cfg lists the tips not yet shown as "modal" entries, and the window strikes the entry of
// the tip it opens with.
class HelpDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int PageCount = 7;

    // Opens tip initPage (1 to 7), or the first tip not yet shown for any other value, over
    // parent (the main window), reading config.cfg in programsFolder. Null, and no window ever
    // appears, when that tip was shown before. The window frees itself when it is closed.
    static HelpDialog *open(QWidget *parent, const QString &programsFolder, int initPage);

    ~HelpDialog() override;

    Ui::ayudausuario *form() const { return ui; }
    int currentPage() const { return page; }

public slots:
    void next();
    void previous();
    void init(int initPage);
    void refreshButtons();

private:
    HelpDialog(QWidget *parent, const QString &programsFolder, int initPage);
    void showPage();
    TipStrip strip() const;

    Ui::ayudausuario *ui;
    int page = 1;
    // Set by init() when the tip asked for had been shown before.
    bool closed = false;
    QString programsFolder;
};

} // namespace Gui
