/*
 * Checks the send-to-a-friend form at three levels: the static address checks, the form built on
 * its own, and the form run through MailSender. The fake main window records the message boxes and
 * supplies the programs folder. An exec hook receives the dialog in place of its modal loop, so a
 * test can fill in fields and click from inside the call to slotEnviarAmigo. The exporter handed
 * to the sender tells whether sending went on after the form.
 */
#include "enviaramigo.h"
#include "mailsender.h"
#include "ui_enviaramigo.h"

#include <dialogs.h>
#include <fakemainwindow.h>
#include <pelmoraresources.h>

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

using Gui::EnviarAmigo;

// The send-to-a-friend form: the address check, the form itself, and what its two buttons do.
class TestEnviarAmigo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initPelmoraResources(); }
    // The hooks capture a test's local variables by reference, so one left installed would refer
    // to variables that are gone.
    void cleanup() { Gui::Dialogs::resetHooks(); }
    void addressTable_data();
    void addressTable();
    void formAsDrawn();
    void englishTurnsOnlyCancelar();
    void cancelWritesNothing();
    void badAddressesKeepTheFormOpen_data();
    void badAddressesKeepTheFormOpen();
    void sendHidesTheFormAndHandsOn();
};

void TestEnviarAmigo::addressTable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("one address") << "luis@example.es" << true;
    QTest::newRow("two, comma and blank") << "luis@example.es, eva@example.org" << true;
    // An address needs an @ at index 1 or later and a dot somewhere after it; little else about
    // its form is looked at.
    QTest::newRow("no dot after the @") << "luis@examplees" << false;
    QTest::newRow("only @ is the first character") << "@example.es" << false;
    // The search starts at index 1, so the @ at index 2 is the one that counts, and the dot after
    // it makes the text valid.
    QTest::newRow("first character is not looked at") << "@a@example.es" << true;
    QTest::newRow("dots only before the @") << "luis.gomez@examplees" << false;
    QTest::newRow("dot at the very end") << "luis@example." << true;
    QTest::newRow("@ at index 1") << "l@e.s" << true;
    QTest::newRow("empty") << "" << false;
    // No part is left once the empty ones are dropped, and a list without any address is refused.
    QTest::newRow("commas only") << ",,," << false;
    QTest::newRow("a good and a bad one") << "luis@example.es,eva" << false;
    // The part after the comma is a blank, not empty, so it is kept and fails as an address.
    QTest::newRow("blank part after a comma") << "luis@example.es, " << false;
    QTest::newRow("empty parts are dropped") << ",luis@example.es,," << true;
    // The é becomes the bytes 0xC3 0xA9, which are negative in a signed char; a plain test for
    // values below 0x20 would mistake them for control characters.
    QTest::newRow("non-ASCII") << "josé@ejemplo.es" << true;
    // Written into a mail header, this text would start a new header line.
    QTest::newRow("line feed") << "luis@example.es\nBcc: otro@example.es" << false;
    QTest::newRow("carriage return") << "luis@example.es\r" << false;
    // The hex escape ends before the m, which is not a hex digit, so the text holds a single 0x7F
    // character.
    QTest::newRow("delete character") << "luis@exa\x7fmple.es" << false;
}

void TestEnviarAmigo::addressTable()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(EnviarAmigo::checkAddresses(text), valid);
    // Without a comma the list is a single address, so both checks must agree. Empty text is left
    // out because it has no part to check.
    if (!text.contains(QLatin1Char(',')) && !text.isEmpty())
        QCOMPARE(EnviarAmigo::isValidAddress(text.toUtf8().constData()), valid);
}

void TestEnviarAmigo::formAsDrawn()
{
    FakeMainWindow window;
    Gui::MailSender sender(&window, nullptr);
    // The window is the parent of this stack object. Being declared later, the dialog is destroyed
    // first and leaves the window's children, so it is not deleted twice.
    EnviarAmigo dialog(&window, QDir::temp(), &window, &sender);
    QCOMPARE(dialog.objectName(), QStringLiteral("enviaramigo"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Enviar a un amigo"));
    QCOMPARE(dialog.size(), QSize(448, 388));
    QCOMPARE(dialog.parentWidget(), &window);
    Ui::enviaramigo *form = dialog.form();
    QCOMPARE(form->label->text(), QStringLiteral("Tu nombre:"));
    QCOMPARE(form->label_3->text(), QStringLiteral("El de tu amigo:"));
    QCOMPARE(form->label_4->text(), QStringLiteral("E-mail de tu amigo:"));
    QCOMPARE(form->label_2->text(), QStringLiteral("Para incluir varias direcciones, sepáralas con coma"));
    QCOMPARE(form->label_5->text(), QStringLiteral("Agregar mensaje:"));
    QCOMPARE(form->continue_2->text(), QStringLiteral("Enviar"));
    QCOMPARE(form->Cancel->text(), QStringLiteral("Cancelar"));
    for (QPushButton *button : {form->continue_2, form->Cancel}) {
        QCOMPARE(button->minimumSize(), QSize(140, 25));
        QCOMPARE(button->maximumWidth(), 155);
        QVERIFY(!button->isCheckable());
    }
    QVERIFY(dialog.styleSheet().contains(QStringLiteral(":/images/cabecera_enviaramigo.png")));
    // A style sheet that names a missing image does not make the form fail, so the resource is
    // looked up separately.
    QVERIFY(QFile::exists(QStringLiteral(":/images/cabecera_enviaramigo.png")));
    QCOMPARE(form->gridLayout->horizontalSpacing(), 10);
    QCOMPARE(form->gridLayout->verticalSpacing(), 12);
}

void TestEnviarAmigo::englishTurnsOnlyCancelar()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/translations/lang_en")));
    // Must come before the form is built, since that is when its texts are fetched.
    QVERIFY(QCoreApplication::installTranslator(&translator));
    FakeMainWindow window;
    Gui::MailSender sender(&window, nullptr);
    EnviarAmigo dialog(&window, QDir::temp(), &window, &sender);
    // The form keeps the texts it was given, so the translator can go before they are compared.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(dialog.form()->Cancel->text(), QStringLiteral("Cancel"));
    // Still Spanish with the English file loaded: a text without a translation falls back to its
    // source.
    QCOMPARE(dialog.form()->continue_2->text(), QStringLiteral("Enviar"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Enviar a un amigo"));
}

void TestEnviarAmigo::cancelWritesNothing()
{
    QTemporaryDir programs;
    FakeMainWindow window;
    window.programs = programs.path();
    // The click that opened the form put a checkable send button down.
    QPushButton button(QStringLiteral("Enviar a un amigo"));
    button.setCheckable(true);
    button.setChecked(true);
    // The sender is given the button so that it can release it again once the form is done; the
    // checks below expect it up with its text unchanged.
    Gui::MailSender sender(&window, &button);
    int exports = 0;
    sender.setExporter([&] {
        ++exports;
        return QStringList();
    });
    // Stays -1 if the hook never runs, so the comparison with 0 also proves that the form was
    // opened.
    int result = -1;
    Gui::Dialogs::setExecHook([&](QDialog *dialog) {
        auto *form = static_cast<EnviarAmigo *>(dialog)->form();
        form->mailTo->setText(QStringLiteral("luis@example.es"));
        // Shown first, because a form that was never visible would pass the check for being
        // hidden.
        dialog->show();
        QTest::mouseClick(form->Cancel, Qt::LeftButton);
        result = dialog->isVisible() ? 1 : 0;
        return QDialog::Rejected;
    });
    sender.slotEnviarAmigo();
    QCOMPARE(result, 0);
    QCOMPARE(exports, 0);
    QVERIFY(!button.isChecked());
    QCOMPARE(button.text(), QStringLiteral("Enviar a un amigo"));
    QVERIFY(window.messages.isEmpty());
    // Neither a configuration nor a mail file may be left behind after cancelling.
    QVERIFY(QDir(programs.path()).isEmpty());
}

void TestEnviarAmigo::badAddressesKeepTheFormOpen_data()
{
    QTest::addColumn<QString>("addresses");
    QTest::newRow("empty") << "";
    // Dropping the empty parts leaves one blank part, so this is refused as a bad address, whereas
    // the empty text is refused as an empty list.
    QTest::newRow("commas only") << ", ,";
    QTest::newRow("no dot") << "luis@examplees";
}

void TestEnviarAmigo::badAddressesKeepTheFormOpen()
{
    QFETCH(QString, addresses);
    QTemporaryDir programs;
    FakeMainWindow window;
    window.programs = programs.path();
    Gui::MailSender sender(&window, nullptr);
    // Built directly and shown without exec, so the click is handled at once and the form can be
    // inspected afterwards.
    EnviarAmigo dialog(&window, QDir(programs.path()), &window, &sender);
    dialog.show();
    dialog.form()->mailTo->setText(addresses);
    QTest::mouseClick(dialog.form()->continue_2, Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(window.messages.size(), 1);
    QCOMPARE(window.messages.first().first, QStringLiteral("Formato Incorrecto"));
    QCOMPARE(window.messages.first().second,
             QStringLiteral("Debes introducir, como minimo, una direccion de correo electronico.\n\n"
                            "Deben ser direcciones de correo validas."));
    QVERIFY(!sender.isSending());
    QVERIFY(QDir(programs.path()).isEmpty());
}

void TestEnviarAmigo::sendHidesTheFormAndHandsOn()
{
    QTemporaryDir programs;
    FakeMainWindow window;
    window.programs = programs.path();
    Gui::MailSender sender(&window, nullptr);
    QDialog *form = nullptr;
    // Starts as true and is changed by the exporter alone, so the test also fails if no export
    // takes place.
    bool visibleAtExport = true;
    sender.setExporter([&] {
        // An export that came before the form was opened counts as visible too, which makes the
        // order part of the check.
        visibleAtExport = !form || form->isVisible();
        return QStringList();
    });
    Gui::Dialogs::setExecHook([&](QDialog *dialog) {
        form = dialog;
        auto *widgets = static_cast<EnviarAmigo *>(dialog)->form();
        widgets->nameFrom->setText(QStringLiteral("Ana"));
        widgets->mailTo->setText(QStringLiteral("luis@example.es"));
        dialog->show();
        QTest::mouseClick(widgets->continue_2, Qt::LeftButton);
        // A hidden form gives 0, the value of Rejected, and the export is still expected: sending
        // is started by the click and does not depend on exec returning Accepted.
        return dialog->isVisible() ? 1 : 0;
    });
    qputenv("PELMORA_SMTP_HOST", "127.0.0.1");
    qputenv("PELMORA_SMTP_USER", "u");
    qputenv("PELMORA_SMTP_SENDER", "albums@example.invalid");
    sender.slotEnviarAmigo();
    // Unset before the checks, because a failing check leaves the function at once and would keep
    // the variables set for the rest of the process.
    qunsetenv("PELMORA_SMTP_HOST");
    qunsetenv("PELMORA_SMTP_USER");
    qunsetenv("PELMORA_SMTP_SENDER");
    QVERIFY(!visibleAtExport);
    // The notice first, then (the export giving nothing here) the failure box.
    QCOMPARE(window.messages.size(), 2);
    QCOMPARE(window.messages.at(0).first, QStringLiteral("Pelmora"));
    QCOMPARE(window.messages.at(0).second,
             QStringLiteral("Su album sera enviado en unos momentos,mientras tanto puede segir utilizando "
                            "Pelmora.\n\nGracias por confiar enPelmora"));
    QCOMPARE(window.messages.at(1).first, QStringLiteral("No se ha podido enviar"));
}

QTEST_MAIN(TestEnviarAmigo)
#include "tst_enviaramigo.moc"
