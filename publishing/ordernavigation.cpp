#include "ordernavigation.h"

#include <QRegularExpression>

namespace Gui {

namespace {

bool sameServer(const QUrl &url, const QUrl &base)
{
    return url.scheme().compare(base.scheme(), Qt::CaseInsensitive) == 0
           && url.host().compare(base.host(), Qt::CaseInsensitive) == 0
           && url.port(url.scheme() == QLatin1String("https") ? 443 : 80)
                  == base.port(base.scheme() == QLatin1String("https") ? 443 : 80);
}

// "/public/" and "/public" both give "/public", and "/" gives an empty text, so the paths appended
// later never start with a double slash.
QString basePath(const QUrl &webBase)
{
    QString path = webBase.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// A decimal whole number that fits: digits only, no sign.
bool readNumber(const QString &text, int *value)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
    if (!digits.match(text).hasMatch())
        return false;
    // Ten digits can exceed an int: 9999999999 matches the pattern, but toInt() reports the
    // overflow.
    bool ok = false;
    *value = text.toInt(&ok);
    return ok;
}

} // namespace

OrderNavigation::Decision OrderNavigation::decide(const QUrl &url, const QUrl &webBase)
{
    Decision decision;
    if (webBase.isValid() && !webBase.host().isEmpty() && sameServer(url, webBase)) {
        const QString base = basePath(webBase);
        const QString path = url.path();
        if (path == base + QLatin1String("/pedido/") && !url.hasQuery() && !url.hasFragment()) {
            decision.action = CompleteOrderPage;
            return decision;
        }
        const QString close = base + QLatin1String("/close/");
        if (path.startsWith(close)) {
            QString rest = path.mid(close.size());
            if (rest == QLatin1String("cancel/")) {
                decision.action = Cancel;
                return decision;
            }
            if (rest.endsWith(QLatin1Char('/')))
                rest.chop(1);
            const QStringList parts = rest.split(QLatin1Char('_'));
            decision.action = Unreadable;
            if (parts.size() == 2 && readNumber(parts.at(0), &decision.customer)
                && readNumber(parts.at(1), &decision.order)) {
                decision.action = Pack;
            } else {
                decision.customer = 0;
                decision.order = 0;
            }
            return decision;
        }
    }
    if (url.toString().contains(QLatin1String("finish")))
        decision.action = Finish;
    return decision;
}

QUrl OrderNavigation::completedOrderPage(const QUrl &webBase, int productId, int pageCount, int providerId)
{
    QUrl url = webBase;
    url.setPath(basePath(webBase) + QLatin1String("/pedido/"));
    url.setQuery(QStringLiteral("id_producto=%1&num_pag=%2&id_provider=%3")
                     .arg(productId)
                     .arg(pageCount)
                     .arg(providerId));
    return url;
}

} // namespace Gui
