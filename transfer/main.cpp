#include <QApplication>
#include <QLocale>
#include <QTranslator>

#include "commandline.h"
#include "dokariresources.h"
#include "platform.h"

int main(int argc, char *argv[])
{
    Platform::ignoreSigPipe();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dokari"));
    // Its boxes come and go while transfers run; a closed box must not end the run.
    QApplication::setQuitOnLastWindowClosed(false);
    initDokariResources();

    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral(":/translations/lang_") + QLocale::system().name().left(2))
        || translator->load(QStringLiteral(":/translations/lang_es")))
        QApplication::installTranslator(translator);

    if (!parseArguments(QApplication::arguments()))
        return 0;
    return app.exec();
}
