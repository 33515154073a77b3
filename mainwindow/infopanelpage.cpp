#include "infopanelpage.h"

#include <QColor>
#include <QWebEngineSettings>

namespace Gui {

InfoPanelPage::InfoPanelPage(QObject *parent)
    : QWebEnginePage(parent)
{
    // The panel's colour until the widget has drawn itself.
    setBackgroundColor(QColor(75, 75, 75));
    QWebEngineSettings *s = settings();
    s->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
}

bool InfoPanelPage::isAllowed(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return url.scheme() == QLatin1String("about") && url.path() == QLatin1String("blank");
}

bool InfoPanelPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    // Frames of the widget follow the same rule as the page itself.
    Q_UNUSED(isMainFrame)
    return isAllowed(url);
}

} // namespace Gui
