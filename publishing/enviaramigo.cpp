#include "enviaramigo.h"

#include "logline.h"
#include "mailsender.h"
#include "mainwindowinterface.h"
#include "ui_enviaramigo.h"

#include <QLoggingCategory>
#include <QMessageBox>
#include <cstring>

namespace Gui {

EnviarAmigo::EnviarAmigo(QWidget *parent, const QDir &appDir, MainWindowInterface *mainWindow, MailSender *sender)
    : QDialog(parent)
    , ui(new Ui::enviaramigo)
    , mainWindow(mainWindow)
    , appDir(appDir)
    , m_sender(sender)
{
    ui->setupUi(this);
    connect(ui->Cancel, &QPushButton::clicked, this, &EnviarAmigo::slotExit);
    connect(ui->continue_2, &QPushButton::clicked, this, &EnviarAmigo::slotSend);
}

EnviarAmigo::~EnviarAmigo()
{
    delete ui;
}

bool EnviarAmigo::isValidAddress(const char *s)
{
    const std::size_t length = std::strlen(s);
    for (std::size_t i = 0; i < length; ++i) {
        // Unsigned, because UTF-8 bytes from 0x80 up would be negative in a signed char and count
        // as below 0x20.
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7f)
            return false;
    }
    if (length < 2)
        return false;
    const char *at = std::strchr(s + 1, '@');
    return at && std::strchr(at, '.');
}

bool EnviarAmigo::checkAddresses(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // A list of commas only names nobody.
    if (parts.isEmpty())
        return false;
    for (const QString &part : parts) {
        if (!isValidAddress(part.toUtf8().constData()))
            return false;
    }
    return true;
}

void EnviarAmigo::slotExit()
{
    close();
}

void EnviarAmigo::slotSend()
{
    const QString addresses = ui->mailTo->text();
    if (addresses.isEmpty() || !checkAddresses(addresses)) {
        mainWindow->messageBox(QStringLiteral(":images/warning.png"), QMessageBox::Ok, QMessageBox::Ok,
                               tr("Formato Incorrecto"),
                               tr("Debes introducir, como minimo, una direccion de correo electronico.\n\n"
                                  "Deben ser direcciones de correo validas."));
        return;
    }
    qCInfo(pmxLogger).noquote() << QStringLiteral("Enviar a un amigo - Enviando");
    // Ends the modal run once this slot returns.
    hide();
    mainWindow->messageBox(QStringLiteral(":images/info.png"), QMessageBox::Ok, QMessageBox::Ok,
                           QStringLiteral("Pelmora"),
                           QStringLiteral("Su album sera enviado en unos momentos,mientras tanto puede segir "
                                          "utilizando Pelmora.\n\nGracias por confiar enPelmora"));
    m_sender->send({ui->nameFrom->text(), ui->nameTo->text(), addresses, ui->msg->toPlainText()}, appDir);
}

} // namespace Gui
