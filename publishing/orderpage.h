#pragma once

#include <QUrl>
#include <QWebEnginePage>

#include <functional>

namespace Gui {

// The order dialog's web page: every main-frame navigation is offered to a handler first. When
// the handler takes the address, the navigation is refused and the handler's action runs once
// the navigation request has returned to the event loop (it may close the dialog, load another
// address or pack the order, none of which may happen inside the engine's call).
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
    Handler m_handler;
};

} // namespace Gui
