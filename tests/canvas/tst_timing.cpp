#include <timing.h>

#include <QtTest>

// The designer's intervals default to the product's values; tests only ever shorten them.
class TestTiming : public QObject
{
    Q_OBJECT

private slots:
    void defaults()
    {
        const Gui::Timing record;
        QCOMPARE(record.autosaveMs, 60000);
        QCOMPARE(record.slideShowPageMs, 5000);
        QCOMPARE(record.mailEncoderMs, 30000);
        QCOMPARE(Gui::timing().autosaveMs, 60000);
    }
};

QTEST_APPLESS_MAIN(TestTiming)
#include "tst_timing.moc"
