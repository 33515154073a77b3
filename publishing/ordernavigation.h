#pragma once

#include <QString>
#include <QUrl>

namespace Gui {

// What the order dialog does with an address its page is about to visit in the main frame.
// Addresses are compared parsed (scheme, host, port, path), never as text prefixes, so another
// host that repeats the web base in its path or query is only a page.
class OrderNavigation
{
public:
    enum Action {
        Load,              // an ordinary page of the service: let it load
        CompleteOrderPage, // the bare order page: load it again with the product's parameters
        Cancel,            // the service's cancel address, or a closing address without numbers
        Pack,              // the closing address with the customer's and the order's numbers
        Finish,            // an address that contains "finish": close the dialog
    };

    struct Decision
    {
        Action action = Load;
        int customer = 0;
        int order = 0;
    };

    // webBase: the service's web base ("http://host/public"). orderPageCompleted: the bare order
    // page has been completed once in this dialog already (then it just loads).
    static Decision decide(const QUrl &url, const QUrl &webBase, bool orderPageCompleted);

    // webBase + "/pedido/?id_producto=<p>&num_pag=<n>&id_provider=<v>".
    static QUrl completedOrderPage(const QUrl &webBase, int productId, int pageCount, int providerId);
};

} // namespace Gui
