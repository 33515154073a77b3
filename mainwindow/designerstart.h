#pragma once

#include <QLocale>
#include <QString>

#include <functional>

class QTranslator;

// The designer's entry function, in steps a test can run one by one.
namespace DesignerStart {

// Exit code after an unexpected error that the user agreed to report (the startup program then
// uploads the log).
constexpr int ErrorReportedExitCode = 69;

// ":/translations/lang_" + the first two letters of the locale's name.
QString translationFor(const QLocale &locale);
// Loads the locale's catalogue, else the Spanish one; false when neither loads.
bool loadTranslation(QTranslator &translator, const QLocale &locale);

// Runs body and returns its result; an exception that comes out of it is shown to the user and
// chooses the exit code: an int or a char gives the "err" box and 0, anything else the error
// report box and 69 after "Yes", 0 otherwise.
int guarded(const std::function<int()> &body);

// The whole start: log, application object, translation, main window, event loop.
int run(int argc, char **argv);

} // namespace DesignerStart
