// The "collector" installation as the program composes it: every menu, tool bar
// and opener reaches its window.
#include "CompositionWalk.h"

#include <QtTest>

class TestCompositionCollector : public CompositionTest
{
    Q_OBJECT

public:
    TestCompositionCollector()
        : CompositionTest(QStringLiteral("collector"))
    {
    }
};

QTEST_MAIN(TestCompositionCollector)
#include "tst_composition_collector.moc"
