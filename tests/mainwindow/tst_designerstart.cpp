/*
 * Checks the designer's start on two levels. Most tests call DesignerLog and DesignerStart
 * directly, with hooks on Gui::Dialogs recording each box in m_shown and returning a chosen
 * answer. The last test starts this same executable again with a special argument, and main() then
 * runs the real DesignerStart::run instead of the test class. That child reports over standard
 * output and its exit code, which the parent compares.
 */
#include <designerlog.h>
#include <designerstart.h>
#include <newalbumdialog.h>
#include <pelmoraapplication.h>

#include <dialogs.h>
#include <logline.h>
#include <pelmoraresources.h>

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <stdexcept>

namespace {

// The argument that makes this test program run as the designer, whose first wizard throws.
const char ThrowingWizardRun[] = "--designer-with-throwing-wizard";

// The designer's whole start (DesignerStart::run) in this process: the first wizard's modal run
// meets an exception; the boxes are the real ones, their "Yes" pressed when they show. Prints
// what showed, and "main loop ran" should the designer reach its event loop first.
int runDesignerWithThrowingWizard(int argc, char **argv)
{
    // Only the wizard's run is replaced; any other dialog, the error box included, runs for real.
    // The hook has to be set before run(), because the wizard comes up during the start.
    Gui::Dialogs::setExecHook([](QDialog *dialog) {
        if (!qobject_cast<Gui::NewAlbumDialog *>(dialog))
            return dialog->exec();
        auto *answer = new QTimer(qApp);
        // A real box blocks in its own event loop, where timers still fire, so a repeating timer
        // can find and press it. Boxes that are hidden or have no Yes button are left alone.
        QObject::connect(answer, &QTimer::timeout, [] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (box && box->isVisible() && box->button(QMessageBox::Yes)) {
                    std::printf("box %s\n", qPrintable(box->windowTitle()));
                    // Standard output to a pipe is buffered in blocks, so each line is flushed at
                    // once and is not lost if the process ends abnormally.
                    std::fflush(stdout);
                    box->button(QMessageBox::Yes)->click();
                }
            }
        });
        answer->start(50);
        // Ends a run in which the error was not reported in time. Exit code 5 differs from the
        // code the parent expects.
        QTimer::singleShot(5000, qApp, [] {
            std::printf("main loop ran\n");
            std::fflush(stdout);
            QCoreApplication::exit(5);
        });
        // Queued before the loop starts and delivered once it spins, so the exception rises from
        // an event handler inside the wizard's modal run and not from the hook itself.
        QTimer::singleShot(0, [] { throw std::runtime_error("en el asistente"); });
        QEventLoop wizardRun;
        return wizardRun.exec();
    });
    return DesignerStart::run(argc, argv);
}

} // namespace

// The entry function's steps: the log, the catalogue chosen by the locale, and the guard that
// turns an unexpected error into a box and an exit code.
class TestDesignerStart : public QObject
{
    Q_OBJECT

private:
    // The button texts are filled in only for boxes that come through the exec hook; the message
    // hook leaves the list empty.
    struct Shown
    {
        QString title;
        QString text;
        QStringList buttons;
    };
    QList<Shown> m_shown;
    QMessageBox::StandardButton m_answer = QMessageBox::NoButton;

    // Every dialog gets the same answer until the next call. The record is cleared here, so a test
    // that calls this twice finds its second box at index 0 again. A dialog that is no QMessageBox
    // is recorded with empty texts, which keeps the count honest.
    void answerBoxes(QMessageBox::StandardButton answer)
    {
        m_answer = answer;
        m_shown.clear();
        Gui::Dialogs::setExecHook([this](QDialog *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            Shown shown;
            if (box) {
                shown.title = box->windowTitle();
                shown.text = box->text();
                for (QAbstractButton *button : box->buttons())
                    shown.buttons << button->text();
            }
            m_shown << shown;
            return int(m_answer);
        });
        Gui::Dialogs::setMessageHook([this](QWidget *, QMessageBox::Icon, const QString &title, const QString &text,
                                            QMessageBox::StandardButtons) {
            m_shown << Shown{title, text, {}};
            return QMessageBox::Ok;
        });
    }

    // A file that cannot be opened gives an empty list, which the caller's size check then
    // catches. Empty parts are skipped, so the newline at the end of the file does not count as a
    // line.
    static QStringList logLines(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase() { initPelmoraResources(); }
    // QtTest calls this after each test function and each data row. The hooks capture this object
    // and its answer, so they must not carry over into the next test.
    void cleanup() { Gui::Dialogs::resetHooks(); }

    void logIsEmptiedAndStartsWithTheStartLine()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pelmora.log"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("INFO - [2001.01.01 00:00:00] a line of the run before\n");
        old.close();

        DesignerLog::start(path);
        Gui::logLine(QStringLiteral(" Inicio Pelmora"));
        Gui::logLine(QStringLiteral(" Diseñar mi Álbum"));
        qInfo("a message of another category stays out of the file");
        // The log is stopped before the file is read back. Two lines are expected out of four
        // written: the old line went when the log started, and the qInfo() message is kept out.
        DesignerLog::stop();

        const QStringList lines = logLines(path);
        QCOMPARE(lines.size(), 2);
        // The gap after the bracket is the space that begins the logged text itself.
        QVERIFY2(QRegularExpression(QStringLiteral("^INFO - \\[\\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d\\] Inicio Pelmora$"))
                     .match(lines.at(0))
                     .hasMatch(),
                 qPrintable(lines.at(0)));
        QVERIFY2(lines.at(1).endsWith(QStringLiteral("] Diseñar mi Álbum")), qPrintable(lines.at(1)));
    }

    // French and C have a path but expect the Spanish texts. "Guardar" alone could not show that a
    // catalogue was loaded, since the source text is already Spanish; "Next Page" can, because it
    // reads "Página siguiente" only through a catalogue.
    void catalogueByLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("save");
        QTest::addColumn<QString>("nextPage");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedKingdom)
                                 << QStringLiteral(":/translations/lang_en") << QStringLiteral("Save")
                                 << QStringLiteral("Next Page");
        QTest::newRow("Spanish") << QLocale(QLocale::Spanish, QLocale::Spain) << QStringLiteral(":/translations/lang_es")
                                 << QStringLiteral("Guardar") << QStringLiteral("Página siguiente");
        QTest::newRow("French, no catalogue") << QLocale(QLocale::French, QLocale::France)
                                              << QStringLiteral(":/translations/lang_fr") << QStringLiteral("Guardar")
                                              << QStringLiteral("Página siguiente");
        QTest::newRow("C") << QLocale::c() << QStringLiteral(":/translations/lang_C") << QStringLiteral("Guardar")
                           << QStringLiteral("Página siguiente");
    }
    void catalogueByLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, path);
        QFETCH(QString, save);
        QFETCH(QString, nextPage);
        QCOMPARE(DesignerStart::translationFor(locale), path);
        QTranslator translator;
        // Must succeed for the French and C rows too, where the path checked above names no
        // catalogue.
        QVERIFY(DesignerStart::loadTranslation(translator, locale));
        QVERIFY(QCoreApplication::installTranslator(&translator));
        QCOMPARE(QCoreApplication::translate("MainWindowClass", "Guardar"), save);
        QCOMPARE(QCoreApplication::translate("MainWindowClass", "Next Page"), nextPage);
        // The window's own texts are in no catalogue.
        QCOMPARE(QCoreApplication::translate("Gui::MainWindow", "Guardar cambios"), QStringLiteral("Guardar cambios"));
        QCOMPARE(QCoreApplication::translate("Main", "ERROR grave"), QStringLiteral("ERROR grave"));
        QCoreApplication::removeTranslator(&translator);
    }

    void thrownNumberShowsTheErrBox()
    {
        answerBoxes(QMessageBox::Ok);
        // The return type is spelled out because a lambda that only throws would be deduced as
        // void. A thrown number gives exit code 0 after the box.
        QCOMPARE(DesignerStart::guarded([]() -> int { throw 7; }), 0);
        QCOMPARE(m_shown.size(), 1);
        QCOMPARE(m_shown.at(0).title, QStringLiteral("err"));
        QCOMPARE(m_shown.at(0).text, QStringLiteral("ERROR 7"));

        answerBoxes(QMessageBox::Ok);
        // A thrown char is shown by its code and not as a letter: 'A' gives 65.
        QCOMPARE(DesignerStart::guarded([]() -> int { throw 'A'; }), 0);
        QCOMPARE(m_shown.at(0).text, QStringLiteral("ERROR 65"));
    }

    void otherExceptionAsksToReport_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("Yes") << int(QMessageBox::Yes) << 69;
        QTest::newRow("No") << int(QMessageBox::No) << 0;
        QTest::newRow("closed") << int(QMessageBox::Escape) << 0;
    }
    // Only Yes leads to exit code 69; No and a closed box both give 0. The exception's own text
    // follows the question on a line of its own.
    void otherExceptionAsksToReport()
    {
        QFETCH(int, answer);
        QFETCH(int, exitCode);
        answerBoxes(QMessageBox::StandardButton(answer));
        QCOMPARE(DesignerStart::guarded([]() -> int { throw std::runtime_error("disco lleno"); }), exitCode);
        QCOMPARE(m_shown.size(), 1);
        QCOMPARE(m_shown.at(0).title, QStringLiteral("ERROR grave"));
        QCOMPARE(m_shown.at(0).text,
                 QStringLiteral("Ha ocurrido un error grave en Pelmora, desea enviar informacion del error a nuestro "
                                "servicio técnico?\ndisco lleno"));
        QCOMPARE(m_shown.at(0).buttons.size(), 2);
        QVERIFY(m_shown.at(0).buttons.contains(QStringLiteral("Yes")));
        QVERIFY(m_shown.at(0).buttons.contains(QStringLiteral("No")));
    }

    // The exception is thrown while an event is delivered, kept by the application object, and
    // thrown again by rethrowKept() once exec() has returned. That call stands inside the guarded
    // function, so the guard sees the exception as if the function had thrown it. Code 69 shows
    // that the report was made; 5 would mean the bound ended the loop.
    void exceptionInTheEventLoopReachesTheGuard()
    {
        auto *app = qobject_cast<Gui::PelmoraApplication *>(QCoreApplication::instance());
        QVERIFY(app);
        answerBoxes(QMessageBox::Yes);
        QTimer::singleShot(0, app, [] { throw std::runtime_error("en un evento"); });
        // Bounded: should the exception not leave the loop, the timer ends it.
        QTimer bound;
        bound.setSingleShot(true);
        connect(&bound, &QTimer::timeout, app, [] { QCoreApplication::exit(5); });
        bound.start(5000);
        const int code = DesignerStart::guarded([app] {
            const int result = QApplication::exec();
            app->rethrowKept();
            return result;
        });
        QCOMPARE(code, 69);
        QVERIFY(m_shown.at(0).text.endsWith(QStringLiteral("\nen un evento")));
        // Rethrowing also has to clear the kept exception, or a later run of the loop would meet
        // it again.
        QVERIFY(!app->takeException());
    }

    // The whole start, in a process of its own: an error while the first wizard runs (inside
    // the window's construction) is reported at once, not after the designer has run on.
    void errorInTheFirstWizardIsReportedAtOnce()
    {
        QTemporaryDir programs;
        QVERIFY(QDir().mkpath(programs.filePath(QStringLiteral("products/albums/Prueba"))));
        QProcess designer;
        // The child learns of the temporary folder only through its working directory; its single
        // argument just selects the throwing run.
        designer.setWorkingDirectory(programs.path());
        // Errors go straight to this test's own error output, which leaves standard output holding
        // the lines checked below.
        designer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        designer.start(QCoreApplication::applicationFilePath(), {QLatin1String(ThrowingWizardRun)});
        QVERIFY(designer.waitForFinished(60000));
        const QString output = QString::fromUtf8(designer.readAllStandardOutput());
        // Checked ahead of the exit code, which means nothing after a crash.
        QCOMPARE(designer.exitStatus(), QProcess::NormalExit);
        QVERIFY2(!output.contains(QStringLiteral("main loop ran")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("box ERROR grave")), qPrintable(output));
        QCOMPARE(designer.exitCode(), DesignerStart::ErrorReportedExitCode);
    }
};

// The choice is made before an application object exists: a process may hold only one, and in the
// child run DesignerStart::run creates it.
int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], ThrowingWizardRun) == 0)
        return runDesignerWithThrowingWizard(argc, argv);
    Gui::PelmoraApplication app(argc, argv);
    TestDesignerStart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_designerstart.moc"
