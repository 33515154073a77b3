#include "orderpage.h"

#include <QTimer>

#include <utility>

namespace Gui {

OrderPage::OrderPage(QObject *parent)
    : QWebEnginePage(parent)
{
    connect(this, &QWebEnginePage::urlChanged, this, &OrderPage::addressChanged);
}

bool OrderPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    // Scripts and refreshes arrive as link clicks or redirects: only the address decides.
    if (!isMainFrame)
        return true;
    if (offer(url)) {
        m_letThrough.clear();
        return false;
    }
    m_letThrough = url;
    return true;
}

void OrderPage::addressChanged(const QUrl &url)
{
    // A navigation's own address was offered when it was asked for.
    if (std::exchange(m_letThrough, QUrl()) == url)
        return;
    offer(url);
}

bool OrderPage::offer(const QUrl &url)
{
    if (!m_handler)
        return false;
    std::function<void()> action = m_handler(url);
    if (!action)
        return false;
    QTimer::singleShot(0, this, std::move(action));
    return true;
}

} // namespace Gui
