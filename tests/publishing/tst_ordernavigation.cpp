/*
 * Checks how an address met during an order is sorted into an action, and how the bare order page
 * gets its query. Each row of decide_data() is one address with the action, customer and order
 * expected from it; decide() runs once for each row against one fixed base address. Nothing is
 * loaded from the network, as both functions work on the addresses alone.
 */
#include <ordernavigation.h>

#include <QTest>

using Gui::OrderNavigation;

// Lets the enum travel in a QVariant, which the test table stores its cells in. It has to stand at
// global scope, before the first use as a column type.
Q_DECLARE_METATYPE(OrderNavigation::Action)

class TestOrderNavigation : public QObject
{
    Q_OBJECT

private slots:
    void decide_data();
    void decide();
    void completedOrderPage();
};

void TestOrderNavigation::decide_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<OrderNavigation::Action>("action");
    QTest::addColumn<int>("customer");
    QTest::addColumn<int>("order");

    // Has to equal the base address that decide() passes, or the rows would test a foreign site.
    // Rows without a readable pair of numbers expect 0 for both.
    const QString base = QStringLiteral("http://print.test/public");
    // The bare order page is completed whenever it comes, e.g. after "start again".
    QTest::newRow("order page") << base + "/pedido/" << OrderNavigation::CompleteOrderPage << 0 << 0;
    // This is what completedOrderPage() returns for 1, 24 and 7. It has to come out as Load, or a
    // completed page would be up for completion again.
    QTest::newRow("completed order page") << base + "/pedido/?id_producto=1&num_pag=24&id_provider=7"
                                          << OrderNavigation::Load << 0 << 0;
    QTest::newRow("order page with a fragment") << base + "/pedido/#top" << OrderNavigation::Load << 0 << 0;
    QTest::newRow("order page without its last slash") << base + "/pedido" << OrderNavigation::Load << 0 << 0;
    QTest::newRow("order page on another port") << "http://print.test:8080/public/pedido/"
                                                << OrderNavigation::Load << 0 << 0;
    QTest::newRow("order page by https") << "https://print.test/public/pedido/" << OrderNavigation::Load << 0 << 0;
    QTest::newRow("cancel") << base + "/close/cancel/" << OrderNavigation::Cancel << 0 << 0;
    QTest::newRow("close 12_345") << base + "/close/12_345" << OrderNavigation::Pack << 12 << 345;
    QTest::newRow("close 12_345 with a last slash") << base + "/close/12_345/" << OrderNavigation::Pack << 12 << 345;
    // Still fits an int, whose largest value is 2147483647; the "too large" row below does not and
    // must not wrap round to some other customer.
    QTest::newRow("six-digit customer, long order") << base + "/close/123456_1234567890" << OrderNavigation::Pack
                                                    << 123456 << 1234567890;
    QTest::newRow("close with a query") << base + "/close/12_345?x=1" << OrderNavigation::Pack << 12 << 345;
    QTest::newRow("customer not a number") << base + "/close/abc_345" << OrderNavigation::Unreadable << 0 << 0;
    QTest::newRow("one number") << base + "/close/345" << OrderNavigation::Unreadable << 0 << 0;
    QTest::newRow("two last slashes") << base + "/close/12_345//" << OrderNavigation::Unreadable << 0 << 0;
    QTest::newRow("three parts") << base + "/close/1_2_3" << OrderNavigation::Unreadable << 0 << 0;
    QTest::newRow("empty part") << base + "/close/_345" << OrderNavigation::Unreadable << 0 << 0;
    // A plain conversion to int would accept the sign, so this row holds the rule that a part
    // consists of digits.
    QTest::newRow("signed number") << base + "/close/-1_345" << OrderNavigation::Unreadable << 0 << 0;
    QTest::newRow("too large") << base + "/close/99999999999_1" << OrderNavigation::Unreadable << 0 << 0;
    QTest::newRow("bare close") << base + "/close/" << OrderNavigation::Unreadable << 0 << 0;
    // The last slash is optional after a pair of numbers but required after "cancel".
    QTest::newRow("cancel without its last slash") << base + "/close/cancel" << OrderNavigation::Unreadable << 0 << 0;
    QTest::newRow("close on another host") << "http://evil.test/public/close/12_345" << OrderNavigation::Load << 0 << 0;
    // The base has to match as scheme, host, port and start of the path. A search for its text
    // anywhere in the address would wrongly give Pack here and in the next row.
    QTest::newRow("base repeated in another host's path")
        << "http://evil.test/x/http://print.test/public/close/12_345" << OrderNavigation::Load << 0 << 0;
    QTest::newRow("base in another host's query") << "http://evil.test/?u=http://print.test/public/close/1_2"
                                                   << OrderNavigation::Load << 0 << 0;
    QTest::newRow("close outside the base path") << "http://print.test/close/12_345" << OrderNavigation::Load << 0 << 0;
    QTest::newRow("finish") << base + "/pedido/finish/" << OrderNavigation::Finish << 0 << 0;
    QTest::newRow("finish in a fragment") << base + "/pedido/pago/#finish" << OrderNavigation::Finish << 0 << 0;
    // Unlike the close addresses, "finish" counts on any host and as part of a longer word, but
    // only in lower case, as the next row shows.
    QTest::newRow("finish on another host") << "http://other.test/finished" << OrderNavigation::Finish << 0 << 0;
    QTest::newRow("Finish is not finish") << base + "/pedido/Finish/" << OrderNavigation::Load << 0 << 0;
    QTest::newRow("another page") << base + "/pedido/pago/" << OrderNavigation::Load << 0 << 0;
}

void TestOrderNavigation::decide()
{
    QFETCH(QString, url);
    const OrderNavigation::Decision decision =
        OrderNavigation::decide(QUrl(url), QUrl(QStringLiteral("http://print.test/public")));
    // Compares with the column of that name in the current row, so the names have to match those
    // in decide_data().
    QTEST(decision.action, "action");
    QTEST(decision.customer, "customer");
    QTEST(decision.order, "order");
}

void TestOrderNavigation::completedOrderPage()
{
    QCOMPARE(OrderNavigation::completedOrderPage(QUrl(QStringLiteral("http://print.test/public")), 1, 24, 7)
                 .toString(),
             QStringLiteral("http://print.test/public/pedido/?id_producto=1&num_pag=24&id_provider=7"));
    // The port of the base is kept, and a provider of 0 is still written out, not left off.
    QCOMPARE(OrderNavigation::completedOrderPage(QUrl(QStringLiteral("http://test.print:8080/public")), 1, 2, 0)
                 .toString(),
             QStringLiteral("http://test.print:8080/public/pedido/?id_producto=1&num_pag=2&id_provider=0"));
}

QTEST_MAIN(TestOrderNavigation)
#include "tst_ordernavigation.moc"
