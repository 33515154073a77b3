#include "platform.h"
#include "startup.h"
#include "velantoresources.h"

#include <QApplication>
#include <QLocale>
#include <QTranslator>

int main(int argc, char **argv)
{
    // A write to a closed pipe comes back as an error instead of ending Velanto.
    Platform::ignoreSigPipe();
    initVelantoResources();
    QApplication app(argc, argv);

    // Velanto holds no translation of its own; its texts then show as written.
    QTranslator translator;
    if (translator.load(QStringLiteral(":/translations/lang_") + QLocale::system().name().left(2))
        || translator.load(QStringLiteral(":/translations/lang_es")))
        app.installTranslator(&translator);

    Startup window(app.arguments());
    return app.exec();
}
