/*
 * Each question first looks at its own hook: a set hook gets the arguments and its answer is
 * returned unchanged, otherwise the Qt dialog runs and blocks until it is closed. The hooks are
 * shared by the whole process and stay set until replaced or reset. They have no lock, so setting
 * one must not overlap with a question asked on another thread.
 */
#include "dialogs.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>

namespace Gui {

namespace {
Dialogs::FileHook openHook;
Dialogs::FileHook saveHook;
Dialogs::ColorHook colorHook;
Dialogs::MessageHook messageHook;
Dialogs::ExecHook execHook;
} // namespace

QString Dialogs::getOpenFileName(QWidget *parent, const QString &title, const QString &folder,
                                 const QString &filter)
{
    if (openHook)
        return openHook(parent, title, folder, filter);
    // A cancelled dialog gives a null string, so callers test for an empty name.
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString Dialogs::getSaveFileName(QWidget *parent, const QString &title, const QString &folder,
                                 const QString &filter)
{
    if (saveHook)
        return saveHook(parent, title, folder, filter);
    return QFileDialog::getSaveFileName(parent, title, folder, filter);
}

QColor Dialogs::getColor(const QColor &initial, QWidget *parent)
{
    if (colorHook)
        return colorHook(initial, parent);
    // Cancelling gives an invalid colour, not the initial one.
    return QColorDialog::getColor(initial, parent);
}

QMessageBox::StandardButton Dialogs::message(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                             const QString &text, QMessageBox::StandardButtons buttons)
{
    if (messageHook)
        return messageHook(parent, icon, title, text, buttons);
    QMessageBox box(icon, title, text, buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

int Dialogs::exec(QDialog *dialog)
{
    // Answered before the hook is looked at, so a hook never receives a null dialog.
    if (!dialog)
        return QDialog::Rejected;
    if (execHook)
        return execHook(dialog);
    return dialog->exec();
}

void Dialogs::setOpenFileHook(FileHook hook) { openHook = std::move(hook); }
void Dialogs::setSaveFileHook(FileHook hook) { saveHook = std::move(hook); }
void Dialogs::setColorHook(ColorHook hook) { colorHook = std::move(hook); }
void Dialogs::setMessageHook(MessageHook hook) { messageHook = std::move(hook); }
void Dialogs::setExecHook(ExecHook hook) { execHook = std::move(hook); }

// Assigning nullptr empties a std::function, which then tests false and lets the Qt dialogs
// through again.
void Dialogs::resetHooks()
{
    openHook = nullptr;
    saveHook = nullptr;
    colorHook = nullptr;
    messageHook = nullptr;
    execHook = nullptr;
}

} // namespace Gui
