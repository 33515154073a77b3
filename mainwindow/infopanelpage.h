#pragma once

#include <QWebEnginePage>

namespace Gui {

// The page of the project information panel. Its view shows the print service's widget, a remote
// page: only web addresses and "about:blank" are loaded into it, never local files or resources.
class InfoPanelPage : public QWebEnginePage
{
    Q_OBJECT

public:
    explicit InfoPanelPage(QObject *parent = nullptr);

    static bool isAllowed(const QUrl &url);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
};

} // namespace Gui
