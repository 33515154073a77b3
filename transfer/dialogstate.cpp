/*
 * Shows a transfer to the user through a tray icon, its balloons, a progress dialog and message
 * boxes. A transfer's signals arrive at startDownload(), refreshBar() and finishDownload(); the
 * first shows the icon, so it must come before the last for that balloon to appear. Closing or
 * rejecting the dialog just hides it and leaves the transfer running, until setFinished(true) lets
 * it close; cancelUpload() asks the user and then ends the run.
 */
#include "dialogstate.h"

#include <QCloseEvent>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>

#include <limits>

#include "dokaridialogs.h"
#include "dokariexit.h"
#include "messageboxstyle.h"

namespace {

constexpr int StartBalloonMs = 30000;
constexpr int FinishBalloonMs = 100000;

void setBarColours(QProgressBar *bar)
{
    // A copy is changed in all three colour groups, so the bar looks the same in an inactive
    // window; the disabled state differs in its darker Highlight.
    QPalette palette = bar->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::white);
        palette.setColor(group, QPalette::Window, QColor(77, 77, 79));
        palette.setColor(group, QPalette::Link, QColor(85, 170, 0));
        palette.setColor(group, QPalette::Highlight,
                         group == QPalette::Disabled ? QColor(22, 106, 43) : QColor(153, 191, 5));
    }
    bar->setPalette(palette);
}

} // namespace

DialogState::DialogState()
{
    setupUi(this);
    setBarColours(downloadBar);
    lblCurrentFile->hide();
    lblDownload->hide();

    // No parent: the icon lives as long as the process.
    m_trayIcon = new QSystemTrayIcon(QIcon(QStringLiteral(":/images/trayvicon_enviando.png")));
    m_trayIcon->setToolTip(QStringLiteral("Pelmora"));
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &DialogState::clickTrayIcon);
    connect(pushButton, &QPushButton::clicked, this, &DialogState::cancelUpload);

    downloadBar->setValue(0);
    lblCurrentFile->setText(QStringLiteral("comprobando..."));
    m_finished = false;
}

DialogState::~DialogState()
{
    // The icon has no parent that would delete it, so the dialog does.
    delete m_trayIcon;
}

int DialogState::pmxDialog(const QString &logo, QMessageBox::StandardButtons buttons,
                           QMessageBox::StandardButton defButton, const QString &title, const QString &text)
{
    QMessageBox box;
    box.setIconPixmap(QPixmap(logo));
    box.setStandardButtons(buttons);
    box.setStyleSheet(MessageBoxStyle::sheet());
    box.setWindowIcon(QIcon(QStringLiteral(":/images/logo.png")));
    // The buttons must exist by now: a default button that is not in the box has no effect.
    box.setDefaultButton(defButton);
    box.setText(text);
    box.setWindowTitle(title);
    box.adjustSize();
    const struct {
        QMessageBox::StandardButton which;
        const char *text;
    } names[] = {
        {QMessageBox::Save, QT_TR_NOOP("Guardar")},    {QMessageBox::No, QT_TR_NOOP("No")},
        {QMessageBox::Cancel, QT_TR_NOOP("Cancelar")}, {QMessageBox::Close, QT_TR_NOOP("Cerrar")},
        {QMessageBox::Yes, QT_TR_NOOP("Si")},          {QMessageBox::Discard, QT_TR_NOOP("Descartar")},
        {QMessageBox::Ignore, QT_TR_NOOP("Más tarde")},
    };
    // button() returns null for a button the box does not have, so the table can list more than a
    // call asks for. Ok is not in it and keeps Qt's own text.
    for (const auto &name : names) {
        if (QAbstractButton *button = box.button(name.which))
            button->setText(tr(name.text));
    }
    return DokariDialogs::exec(&box);
}

void DialogState::startDownload(const QString &fileName, const QString &msg)
{
    m_trayIcon->show();
    m_trayIcon->showMessage(QStringLiteral("Pelmora"), msg, QSystemTrayIcon::Information, StartBalloonMs);
    downloadBar->setValue(0);
    // Without a slash lastIndexOf() gives -1, so mid(0) keeps the whole name; "tmp/a.zip" has it
    // at 3 and gives "a.zip".
    lblCurrentFile->setText(fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1));
}

void DialogState::finishDownload(DialogState::Outcome kind, const QString &msg)
{
    // Sent before the boxes below, which block until the user answers.
    m_trayIcon->showMessage(QStringLiteral("Pelmora"), msg, QSystemTrayIcon::Information, FinishBalloonMs);
    if (kind == Resending || kind == Notice)
        return;
    if (kind == Failure) {
        pmxDialog(QStringLiteral(":/images/warning.png"), QMessageBox::Ok, QMessageBox::Ok,
                  QStringLiteral("Pelmora, no ha podido enviar su pedido."),
                  QStringLiteral("En estos momentos Pelmora no ha podido enviar su pedido a la imprenta. Por favor, "
                                 "pasados unos minutos vuelva a iniciar Pelmora y su asistente de envío le solicitará "
                                 "de nuevo el inicio del proceso de transferencia de su álbum.\n\nPara más "
                                 "información vaya, a nuestra página de contacto en ")
                      + m_contactHost);
        return;
    }
    pmxDialog(QStringLiteral(":/images/ok.png"), QMessageBox::Ok, QMessageBox::Ok,
              QStringLiteral("Pelmora, ha finalizado de transferir su álbum a la imprenta."),
              QStringLiteral("En breves instantes recibirá un correo con las instrucciones del proceso de pago.\n\n"
                             "Para más información, vaya a nuestra página de contacto en ")
                  + m_contactHost);
}

void DialogState::clickTrayIcon(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Unknown || reason == QSystemTrayIcon::Context)
        return;
    setVisible(!isVisible());
}

void DialogState::refreshBar(int done, int total)
{
    // The maximum goes first, because QProgressBar ignores a value outside its range: with a
    // maximum of 100 still set, 150 of 300 would be dropped. A total of 0, with a minimum of 0,
    // turns the bar into a busy indicator.
    downloadBar->setMaximum(total);
    downloadBar->setValue(done);
}

void DialogState::refreshBar(qint64 done, qint64 total)
{
    // The bar counts in int: large transfers are shown in coarser steps, never wrapped.
    while (total > std::numeric_limits<int>::max() || done > std::numeric_limits<int>::max()) {
        // Halving both keeps the ratio: 3000000000 of 6000000000 becomes 1500000000 of 3000000000,
        // then 750000000 of 1500000000, which fits an int.
        total >>= 1;
        done >>= 1;
    }
    // The casts select the int overload; without them this method would call itself.
    refreshBar(static_cast<int>(done), static_cast<int>(total));
}

void DialogState::cancelUpload()
{
    const int answer = pmxDialog(QStringLiteral(":/images/warning.png"), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No, QStringLiteral("Cancelación pedido"),
                                 QStringLiteral("Está seguro que desea cancelar el envío de su álbum a nuestros "
                                                "servidores?"));
    // Closing the box without a choice also leaves the upload running.
    if (answer != QMessageBox::Yes)
        return;
    // The package stays in "tmp" for the pending-order check.
    m_trayIcon->hide();
    DokariExit::endProcess(0);
}

void DialogState::reject()
{
    // QDialog's own reject() would also set a result and emit finished(); here Esc merely hides
    // the window.
    hide();
}

void DialogState::closeEvent(QCloseEvent *event)
{
    if (m_finished) {
        event->accept();
        return;
    }
    // The ignored event stops Qt from closing the dialog; it stays hidden until clickTrayIcon()
    // brings it back.
    hide();
    event->ignore();
}
