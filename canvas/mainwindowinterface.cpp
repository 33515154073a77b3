/*
 * Finds the main window through the application's active window, unless a window set for testing
 * stands in, which is then answered first.
 */
#include "mainwindowinterface.h"

#include <QApplication>
#include <QWidget>

namespace Gui {

namespace {
MainWindowInterface *testWindow = nullptr;
}

MainWindowInterface::~MainWindowInterface() = default;

MainWindowInterface *mainWindow()
{
    if (testWindow)
        return testWindow;
    return dynamic_cast<MainWindowInterface *>(QApplication::activeWindow());
}

void setMainWindowForTesting(MainWindowInterface *window)
{
    testWindow = window;
}

} // namespace Gui
