/*
 * Drives DialogState directly, with no server: a test calls its methods or sends it events, then
 * reads its public widgets, its tray icon and what came back. Tests that can open a message box
 * create a Session before the dialog; it is given the answers as button labels and keeps a record
 * of the boxes opened and of the ends asked for, so the run does not wait for a user. A function
 * ending in _data fills a table, and QTest runs its namesake once per row, each time with a new
 * dialog.
 */
#include <QCloseEvent>
#include <QKeyEvent>

#include "dialogstate.h"
#include "dokariresources.h"
#include "transfertestsupport.h"

using namespace TransferTestSupport;

class TestDialogState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initDokariResources(); }

    void builtHiddenWithItsForm();
    void outcomeChosenByKind_data();
    void outcomeChosenByKind();
    void pmxDialogNamesTheButtons();
    void closingOnlyHidesUntilFinished();
    void trayClicks_data();
    void trayClicks();
    void progressBarAboveTwoGigabytes_data();
    void progressBarAboveTwoGigabytes();
    void cancelAsksAndEndsOnlyOnSi_data();
    void cancelAsksAndEndsOnlyOnSi();
};

void TestDialogState::builtHiddenWithItsForm()
{
    DialogState dialog;
    QVERIFY(!dialog.isVisible());
    QVERIFY(!dialog.trayIcon()->isVisible());
    QCOMPARE(dialog.objectName(), QStringLiteral("dialogState"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Pelmora  -  Dokari"));
    QCOMPARE(dialog.maximumSize(), QSize(600, 105));
    QCOMPARE(dialog.minimumSize(), QSize(500, 100));
    QCOMPARE(dialog.pushButton->text(), QStringLiteral("Cancelar"));
    QCOMPARE(dialog.lblCurrentFile->text(), QStringLiteral("comprobando..."));
    QVERIFY(dialog.lblCurrentFile->isHidden() && dialog.lblDownload->isHidden());
    QCOMPARE(dialog.downloadBar->value(), 0);
    QCOMPARE(dialog.trayIcon()->toolTip(), QStringLiteral("Pelmora"));
    QVERIFY(!dialog.isFinished());

    // Starting a transfer shows the tray icon but leaves the window hidden. The label takes only
    // the last part of the path, so "C:/Pelmora/tmp/00012_00000345_x" is shown as
    // "00012_00000345_x".
    dialog.startDownload(QStringLiteral("C:/Pelmora/tmp/00012_00000345_x"), QStringLiteral("Enviando..."));
    QVERIFY(dialog.trayIcon()->isVisible());
    QCOMPARE(dialog.lblCurrentFile->text(), QStringLiteral("00012_00000345_x"));
    QVERIFY(!dialog.isVisible());
}

void TestDialogState::outcomeChosenByKind_data()
{
    // The enum travels as int, which QTest can store without a metatype declaration, and is cast
    // back where it is used.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title"); // empty: only the balloon
    const QString ok = QStringLiteral("Pelmora, ha finalizado de transferir su álbum a la imprenta.");
    const QString failed = QStringLiteral("Pelmora, no ha podido enviar su pedido.");
    QTest::newRow("resending") << int(DialogState::Resending) << "CORRUPTED\nSe esta reenviando el fichero.\n"
                               << QString();
    QTest::newRow("resending, a message with ERROR") << int(DialogState::Resending) << "ERROR CORRUPTED" << QString();
    QTest::newRow("a program version, no order") << int(DialogState::Notice)
                                                 << "Se ha finalizado de descargar la nueva versión. Reinicie para que "
                                                    "tenga efecto."
                                                 << QString();
    QTest::newRow("failure") << int(DialogState::Failure) << "ERROR\tHemos tenido un problema con su álbum.\n"
                             << failed;
    // The words in a server's text choose nothing.
    QTest::newRow("success whose text says ERROR") << int(DialogState::Success) << "ERROR CORRUPTED" << ok;
    QTest::newRow("failure without the word") << int(DialogState::Failure) << "Login incorrect." << failed;
}

void TestDialogState::outcomeChosenByKind()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(QString, title);
    Session session;
    DialogState dialog;
    dialog.setContactHost(QStringLiteral("print.example.invalid"));
    // The contact host has to be set before this call, because the text of the box is expected to
    // end with it.
    dialog.finishDownload(static_cast<DialogState::Outcome>(kind), message);
    // An empty title marks the kinds that must not open a box, so the check is that none was
    // recorded and the rest does not apply.
    if (title.isEmpty()) {
        QVERIFY(session.boxes.isEmpty());
        return;
    }
    QCOMPARE(session.boxes.size(), 1);
    QCOMPARE(session.boxes.first().title, title);
    QCOMPARE(session.boxes.first().buttons, QStringList{QStringLiteral("OK")});
    QVERIFY(session.boxes.first().text.endsWith(QStringLiteral("contacto en print.example.invalid")));
}

void TestDialogState::pmxDialogNamesTheButtons()
{
    Session session;
    // The answer differs from the default button passed below, so getting Discard back shows that
    // the label clicked decides the result and the default does not.
    session.answers = {QStringLiteral("Descartar")};
    DialogState dialog;
    const int answer = dialog.pmxDialog(QStringLiteral(":/images/info.png"),
                                        QMessageBox::Yes | QMessageBox::Ignore | QMessageBox::Discard |
                                            QMessageBox::Save | QMessageBox::No | QMessageBox::Cancel |
                                            QMessageBox::Close,
                                        QMessageBox::Ignore, QStringLiteral("Título"), QStringLiteral("Texto"));
    QCOMPARE(answer, int(QMessageBox::Discard));
    QCOMPARE(session.boxes.size(), 1);
    QStringList names = session.boxes.first().buttons;
    // The order of buttons in a message box depends on the platform's style, so the labels are
    // sorted and only the set is compared. The default, Ignore, is the one labelled "Más tarde".
    names.sort();
    QCOMPARE(names, (QStringList{"Cancelar", "Cerrar", "Descartar", "Guardar", "Más tarde", "No", "Si"}));
    QCOMPARE(session.boxes.first().defaultButton, QStringLiteral("Más tarde"));
    QCOMPARE(session.boxes.first().title, QStringLiteral("Título"));
}

void TestDialogState::closingOnlyHidesUntilFinished()
{
    DialogState dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // A new QCloseEvent starts out accepted, so finding it not accepted afterwards shows that the
    // dialog refused it.
    QCloseEvent close;
    QApplication::sendEvent(&dialog, &close);
    QVERIFY(!close.isAccepted());
    QVERIFY(!dialog.isVisible());

    dialog.show();
    // Escape reaches the dialog as a key press and not as the close event sent above, so it is
    // checked on its own.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());

    dialog.show();
    dialog.setFinished(true);
    // A second event is needed, since the first one still carries the refusal.
    QCloseEvent last;
    QApplication::sendEvent(&dialog, &last);
    QVERIFY(last.isAccepted());
}

void TestDialogState::trayClicks_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("toggles");
    QTest::newRow("click") << int(QSystemTrayIcon::Trigger) << true;
    QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick) << true;
    QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick) << true;
    QTest::newRow("right click") << int(QSystemTrayIcon::Context) << false;
    QTest::newRow("unknown") << int(QSystemTrayIcon::Unknown) << false;
}

void TestDialogState::trayClicks()
{
    QFETCH(int, reason);
    QFETCH(bool, toggles);
    DialogState dialog;
    dialog.clickTrayIcon(static_cast<QSystemTrayIcon::ActivationReason>(reason));
    QCOMPARE(dialog.isVisible(), toggles);
    // The same click again: a toggling reason has shown the window and now hides it, while the
    // others leave it hidden both times.
    dialog.clickTrayIcon(static_cast<QSystemTrayIcon::ActivationReason>(reason));
    QVERIFY(!dialog.isVisible());
}

void TestDialogState::progressBarAboveTwoGigabytes_data()
{
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::newRow("small") << qint64(512) << qint64(1024);
    // The total is 2147483649, two more than the largest 32-bit int. The plus binds tighter than
    // the streaming operator, so it belongs to the total.
    QTest::newRow("just above 2 GiB") << (qint64(1) << 30) << (qint64(2) << 30) + 1;
    QTest::newRow("5 GiB, three quarters") << (qint64(15) << 28) << (qint64(5) << 30);
    QTest::newRow("5 GiB, whole") << (qint64(5) << 30) << (qint64(5) << 30);
}

void TestDialogState::progressBarAboveTwoGigabytes()
{
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    DialogState dialog;
    dialog.refreshBar(done, total);
    // QProgressBar counts in int. A total of 2147483649 cut to 32 bits would turn negative, and a
    // maximum of 0 would spoil the division below.
    QVERIFY(dialog.downloadBar->maximum() > 0);
    QVERIFY(dialog.downloadBar->value() >= 0);
    const double shown = double(dialog.downloadBar->value()) / dialog.downloadBar->maximum();
    // The tolerance also demands fine steps: with only 100 of them, 1073741824 of 2147483649
    // rounded down would show 0.49 and be off by about 0.01. The third row must come out at 0.75.
    QVERIFY2(qAbs(shown - double(done) / double(total)) < 0.001, qPrintable(QString::number(shown)));
}

void TestDialogState::cancelAsksAndEndsOnlyOnSi_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("ends");
    QTest::newRow("Si") << "Si" << true;
    QTest::newRow("No") << "No" << false;
}

void TestDialogState::cancelAsksAndEndsOnlyOnSi()
{
    QFETCH(QString, answer);
    QFETCH(bool, ends);
    Session session;
    session.answers = {answer};
    DialogState dialog;
    // The transfer is started first because that is what shows the tray icon, whose state is
    // compared at the end.
    dialog.startDownload(QStringLiteral("a"), QStringLiteral("b"));
    dialog.pushButton->click();
    QCOMPARE(session.boxes.size(), 1);
    QCOMPARE(session.boxes.first().title, QStringLiteral("Cancelación pedido"));
    QCOMPARE(session.boxes.first().defaultButton, QStringLiteral("No"));
    // "Si" must leave one recorded end and take the tray icon away; "No" must leave no end and
    // keep the icon.
    QCOMPARE(session.ends.size(), ends ? 1 : 0);
    QCOMPARE(dialog.trayIcon()->isVisible(), !ends);
}

// The class with Q_OBJECT is declared in a source file, so moc's output has to be included after
// it.
QTEST_MAIN(TestDialogState)
#include "tst_dialogstate.moc"
