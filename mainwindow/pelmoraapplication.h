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

    bool hasKeptException() const { return bool(m_exception); }
    // The first exception kept since the last call, or null.
    std::exception_ptr takeException();
    // Leaving the loops for a kept exception makes every modal loop started afterwards end at
    // once, until the application's own loop has run: it runs here and ends at once, so that the
    // boxes reporting the error can run theirs. Needed when the error came before that loop.
    void settleExit();
    // Rethrows the kept exception, if there is one.
    void rethrowKept();

private:
    std::exception_ptr m_exception;
};

} // namespace Gui
