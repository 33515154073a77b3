#pragma once

#include <QApplication>

#include <exception>

namespace Gui {

// The designer's application object. An exception that escapes an event handler cannot pass
// through the toolkit's event loop: it is kept here, the loop is left, and the entry function
// rethrows it into its guard.
class PelmoraApplication : public QApplication
{
    Q_OBJECT

public:
    PelmoraApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The first exception kept since the last call, or null.
    std::exception_ptr takeException();
    // Rethrows the kept exception, if there is one.
    void rethrowKept();

private:
    std::exception_ptr m_exception;
};

} // namespace Gui
