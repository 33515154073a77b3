#pragma once

#include <QUrl>
#include <QWebEnginePage>

#include <functional>

namespace Gui {

// The order dialog's web page: every address of the main frame is offered to a handler once.
// A navigation is offered before it goes ahead: when the handler takes the address, the
// navigation is refused. An address the page moves to without a navigation (history.pushState,
// a fragment) is offered when the page's address changes. The handler's action runs once the
// engine's call has returned to the event loop (it may close the dialog, load another address
// or pack the order, none of which may happen inside the engine's call).
class OrderPage : public QWebEnginePage
{
    Q_OBJECT

public:
    // Returns the action for an address it takes, or an empty function to let the page load.
    using Handler = std::function<std::function<void()>(const QUrl &url)>;

    explicit OrderPage(QObject *parent = nullptr);

    void setHandler(Handler handler) { m_handler = std::move(handler); }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    void addressChanged(const QUrl &url);
    // Offers the address; true when the handler took it.
    bool offer(const QUrl &url);

    Handler m_handler;
    // The navigation let through last: its address arrives once more as the page's new address.
    QUrl m_letThrough;
};

} // namespace Gui
