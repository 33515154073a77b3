#pragma once

#include <QDialog>
#include <QDir>
#include <QString>

namespace Ui {
class enviaramigo;
}

namespace Gui {

class MailSender;
class MainWindowInterface;

// The form for sending the album to a friend: the user's name, the friend's, the friend's
// addresses and a message. "Enviar" checks the addresses and hands the rest to the sender;
// "Cancelar" closes the form and writes nothing.
class EnviarAmigo : public QDialog
{
    Q_OBJECT

public:
    EnviarAmigo(QWidget *parent, const QDir &appDir, MainWindowInterface *mainWindow, MailSender *sender);
    ~EnviarAmigo() override;

    Ui::enviaramigo *form() const { return ui; }

    // The address field: parts split at commas, empty parts dropped; at least one part, and
    // every part passes isValidAddress as UTF-8 bytes (blanks stay).
    static bool checkAddresses(const QString &text);
    // An "@" at index 1 or later and a "." somewhere after it; no control character, which
    // could start another header line in the message.
    static bool isValidAddress(const char *s);

private slots:
    void slotExit();
    void slotSend();

private:
    Ui::enviaramigo *ui;
    MainWindowInterface *mainWindow;
    QDir appDir;
    MailSender *m_sender;
};

} // namespace Gui
