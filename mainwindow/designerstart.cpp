/*
 * Starts the designer in a fixed order and takes it down again: log, application object,
 * resources, translation, then window and event loop. The last two run inside guarded(), which
 * turns an escaping exception into a message box and an exit code. An exception the application
 * kept during the event loop is thrown again after the loop, so it ends up in the same handlers.
 */
#include "designerstart.h"

#include "designerlog.h"
#include "mainwindow.h"
#include "messageboxstyle.h"
#include "pelmoraapplication.h"

#include <dialogs.h>
#include <logline.h>
#include <pelmoraresources.h>

#include <QIcon>
#include <QImageReader>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTranslator>

#include <exception>

namespace DesignerStart {

namespace {

int showNumber(long long number)
{
    Gui::Dialogs::message(nullptr, QMessageBox::Warning, QStringLiteral("err"),
                          QStringLiteral("ERROR ") + QString::number(number), QMessageBox::Ok);
    return 0;
}

int showErrorReport(const QString &description)
{
    QMessageBox box;
    box.setModal(true);
    box.setIconPixmap(QPixmap(QStringLiteral(":images/warning.png")));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setStyleSheet(MessageBoxStyle::sheet());
    box.setWindowIcon(QIcon(QStringLiteral(":/images/trayicon_normal.png")));
    box.setWindowTitle(QCoreApplication::translate("Main", "ERROR grave"));
    box.setText(QCoreApplication::translate("Main", "Ha ocurrido un error grave en Pelmora, desea enviar "
                                                    "informacion del error a nuestro servicio técnico?\n")
                + description);
    // The buttons exist only once setStandardButtons() has run; before that, button() returns
    // null.
    box.button(QMessageBox::No)->setText(QCoreApplication::translate("Main", "No"));
    box.button(QMessageBox::Yes)->setText(QCoreApplication::translate("Main", "Yes"));
    box.adjustSize();
    return Gui::Dialogs::exec(&box) == QMessageBox::Yes ? ErrorReportedExitCode : 0;
}

} // namespace

QString translationFor(const QLocale &locale)
{
    // "de_AT" gives "lang_de"; the plain "C" locale has a one-letter name and gives "lang_C".
    return QStringLiteral(":/translations/lang_") + locale.name().left(2);
}

bool loadTranslation(QTranslator &translator, const QLocale &locale)
{
    return translator.load(translationFor(locale)) || translator.load(QStringLiteral(":/translations/lang_es"));
}

int guarded(const std::function<int()> &body)
{
    try {
        return body();
    } catch (int number) {
        return showNumber(number);
    } catch (char character) {
        // Going through unsigned char keeps the number in 0 to 255 where char is signed: byte 0xE9
        // shows as 233, not -23.
        return showNumber(static_cast<unsigned char>(character));
    } catch (const std::exception &error) {
        return showErrorReport(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        return showErrorReport(QString());
    }
}

int run(int argc, char **argv)
{
    DesignerLog::start();
    Gui::logLine(QStringLiteral(" Inicio Pelmora"));

    Gui::PelmoraApplication app(argc, argv);
    QCoreApplication::addLibraryPath(QStringLiteral(":"));
    initPelmoraResources();
    // Photos from today's cameras are larger than the reader's default limit.
    QImageReader::setAllocationLimit(1024);

    // Lives outside the guarded body, so the translation is still installed when guarded() shows
    // its box, after the window has been destroyed.
    QTranslator translator;
    if (loadTranslation(translator, QLocale::system()))
        QCoreApplication::installTranslator(&translator);

    const int code = guarded([&app] {
        Gui::MainWindow window;
        // The first wizard runs a loop of its own inside the construction: what it kept is
        // reported now, before the window runs on without the album it should have made.
        if (app.hasKeptException()) {
            app.settleExit();
            app.rethrowKept();
        }
        const int result = QApplication::exec();
        // If this throws, result is dropped and guarded() chooses the exit code.
        app.rethrowKept();
        return result;
    });
    // The log stays open through the window's destruction and any error box.
    DesignerLog::stop();
    return code;
}

} // namespace DesignerStart
