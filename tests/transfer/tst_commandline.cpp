#include <QProcess>

#include "commandline.h"
#include "transfertestsupport.h"

using namespace TransferTestSupport;

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void helpText();
};

void TestCommandLine::helpText()
{
    QCOMPARE(::helpText(), QStringLiteral("Help:\n"));
}

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
