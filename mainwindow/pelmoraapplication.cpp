/*
 * Wraps event delivery in a catch-all so that the first exception thrown by a handler outlives the
 * event loop, to be collected once by takeException or rethrowKept.
 */
#include "pelmoraapplication.h"

#include <QTimer>

namespace Gui {

PelmoraApplication::PelmoraApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool PelmoraApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (!m_exception)
            m_exception = std::current_exception();
        // Leaves the innermost loop; the guard around the outer one takes it from there.
        exit(1);
        return false;
    }
}

std::exception_ptr PelmoraApplication::takeException()
{
    std::exception_ptr kept = m_exception;
    m_exception = nullptr;
    return kept;
}

void PelmoraApplication::settleExit()
{
    // Queued before exec, the zero timer fires once the loop runs and ends it with code 0.
    QTimer::singleShot(0, this, [] { QCoreApplication::exit(0); });
    exec();
}

void PelmoraApplication::rethrowKept()
{
    if (std::exception_ptr kept = takeException())
        std::rethrow_exception(kept);
}

} // namespace Gui
