// Packs a print set as the order dialog does, and dies by SIGKILL as it enters its n-th change
// of a folder's entries (a removal, a rename or a new link), as a machine that loses its power
// at that moment would. The calls are taken over from the C library for this process alone.
//
// killedpacking <folder> <base name> <signing text> <n>
//     n = 0: never dies. Prints "changes <count>" once the packing has returned.

#include <orderpackage.h>
#include <pdfexport.h>

#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

int killAt = 0;
int changes = 0;
bool counting = false;

void change()
{
    if (!counting)
        return;
    ++changes;
    if (changes == killAt)
        std::raise(SIGKILL);
}

template<typename Function>
Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int unlink(const char *path) noexcept
{
    change();
    return next<int (*)(const char *)>("unlink")(path);
}

int unlinkat(int folder, const char *path, int flags) noexcept
{
    change();
    return next<int (*)(int, const char *, int)>("unlinkat")(folder, path, flags);
}

int rename(const char *from, const char *to) noexcept
{
    change();
    return next<int (*)(const char *, const char *)>("rename")(from, to);
}

int renameat(int fromFolder, const char *from, int toFolder, const char *to) noexcept
{
    change();
    return next<int (*)(int, const char *, int, const char *)>("renameat")(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags) noexcept
{
    change();
    return next<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2")(fromFolder, from,
                                                                                          toFolder, to, flags);
}

int link(const char *from, const char *to) noexcept
{
    change();
    return next<int (*)(const char *, const char *)>("link")(from, to);
}

int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags) noexcept
{
    change();
    return next<int (*)(int, const char *, int, const char *, int)>("linkat")(fromFolder, from, toFolder, to,
                                                                             flags);
}

} // extern "C"

int main(int argc, char **argv)
{
    if (argc != 5)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString base = QString::fromLocal8Bit(argv[2]);
    killAt = std::atoi(argv[4]);
    const QStringList files = Gui::PdfExport::printSetPaths(folder, base);
    counting = true;
    const QString package = Gui::OrderPackage::pack(files, base, QString::fromLocal8Bit(argv[3]));
    counting = false;
    std::printf("changes %d\n", changes);
    return package.isEmpty() ? 1 : 0;
}
