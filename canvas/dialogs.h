#pragma once

#include <QColor>
#include <QMessageBox>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace Gui {

// Every modal question of the canvas (file, colour and message boxes, modal runs of dialogs)
// goes through here, so that a test can answer in place of the user. Without a hook the
// toolkit's standard dialog runs.
class Dialogs
{
public:
    using FileHook = std::function<QString(QWidget *parent, const QString &title, const QString &folder,
                                           const QString &filter)>;
    using ColorHook = std::function<QColor(const QColor &initial, QWidget *parent)>;
    using MessageHook = std::function<QMessageBox::StandardButton(
        QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons)>;
    // Runs a dialog modally; the result is what exec() would return.
    using ExecHook = std::function<int(QDialog *dialog)>;

    static QString getOpenFileName(QWidget *parent, const QString &title, const QString &folder,
                                   const QString &filter);
    static QString getSaveFileName(QWidget *parent, const QString &title, const QString &folder,
                                   const QString &filter);
    static QColor getColor(const QColor &initial, QWidget *parent);
    static QMessageBox::StandardButton message(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                               const QString &text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    static int exec(QDialog *dialog);

    // An empty hook restores the standard dialog.
    static void setOpenFileHook(FileHook hook);
    static void setSaveFileHook(FileHook hook);
    static void setColorHook(ColorHook hook);
    static void setMessageHook(MessageHook hook);
    static void setExecHook(ExecHook hook);
    static void resetHooks();
};

} // namespace Gui
