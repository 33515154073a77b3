#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <QSystemTrayIcon>

#include "ui_dialogstate.h"

class QCloseEvent;

// Dokari's whole user interface: the transfer dialog with its progress bar and cancel button
// (shown only when the user clicks the tray icon), the tray icon and its balloons, the boxes
// that announce an upload's outcome, and pmxDialog, the styled box every Dokari question uses.
class DialogState : public QDialog, public Ui_dialogState
{
    Q_OBJECT

public:
    // What a finished transfer's message announces; the message's text is only shown.
    enum Outcome {
        Success,
        Failure,
        // The package is being sent again: only the balloon.
        Resending,
        // Not about an order (a program version has arrived): only the balloon.
        Notice,
    };
    Q_ENUM(Outcome)

    DialogState();
    ~DialogState() override;

    // The print service's web host named at the end of the outcome texts.
    void setContactHost(const QString &host) { m_contactHost = host; }
    // Set just before the run ends; until then the dialog refuses to close.
    void setFinished(bool finished) { m_finished = finished; }
    bool isFinished() const { return m_finished; }
    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }

public slots:
    int pmxDialog(const QString &logo, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defButton,
                  const QString &title, const QString &text);
    void startDownload(const QString &fileName, const QString &msg);
    void finishDownload(DialogState::Outcome kind, const QString &msg);
    void clickTrayIcon(QSystemTrayIcon::ActivationReason reason);
    void refreshBar(int done, int total);
    void refreshBar(qint64 done, qint64 total);
    void cancelUpload();
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QSystemTrayIcon *m_trayIcon = nullptr;
    QString m_contactHost;
    bool m_finished = false;
};
