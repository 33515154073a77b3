#pragma once

#include <QString>
#include <QUrl>

namespace Gui {

// What the order dialog does with an address of its page's main frame, one it is about to visit
// or one the page has moved to by itself. Addresses are compared parsed (scheme, host, port,
// path), never as text prefixes, so another host that repeats the web base in its path or query
// is only a page.
class OrderNavigation
{
public:
    enum Action {
        Load,              // an ordinary page of the service: let it load
        CompleteOrderPage, // the bare order page: load it again with the product's parameters
        Cancel,            // the service's cancel address
        Pack,              // the closing address with the customer's and the order's numbers
        Unreadable,        // a closing address without readable numbers: no order was made
        Finish,            // an address that contains "finish": close the dialog
    };

    struct Decision
    {
        Action action = Load;
        int customer = 0;
        int order = 0;
    };

    // webBase: the service's web base ("http://host/public"). The bare order page is completed
    // every time; the completed address carries a query, so it never comes back here as bare.
    static Decision decide(const QUrl &url, const QUrl &webBase);

    // webBase + "/pedido/?id_producto=<p>&num_pag=<n>&id_provider=<v>".
    static QUrl completedOrderPage(const QUrl &webBase, int productId, int pageCount, int providerId);
};

} // namespace Gui
