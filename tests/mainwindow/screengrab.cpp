// Grabs a rectangle of the X display's root window into a PNG and says how many colours it
// holds, so that a whole-program test can keep a picture of a window and tell it is not blank.
// Usage: mainwindow_screengrab <out.png> <x> <y> <width> <height>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: mainwindow_screengrab out.png x y width height\n");
        return 2;
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 3;
    const QPixmap shot = screen->grabWindow(0, args.at(2).toInt(), args.at(3).toInt(), args.at(4).toInt(),
                                            args.at(5).toInt());
    const QImage image = shot.toImage().convertToFormat(QImage::Format_RGB32);
    if (image.isNull() || !image.save(args.at(1), "PNG"))
        return 4;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() < 100000; y += 2) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(line[x]);
    }
    std::printf("%dx%d %lld\n", image.width(), image.height(), static_cast<long long>(colours.size()));
    return 0;
}
