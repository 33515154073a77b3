#include "orderpage.h"

#include <QTimer>

namespace Gui {

OrderPage::OrderPage(QObject *parent)
    : QWebEnginePage(parent)
{
}

bool OrderPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    // Scripts and refreshes arrive as link clicks or redirects: only the address decides.
    if (!isMainFrame || !m_handler)
        return true;
    std::function<void()> action = m_handler(url);
    if (!action)
        return true;
    QTimer::singleShot(0, this, std::move(action));
    return false;
}

} // namespace Gui
