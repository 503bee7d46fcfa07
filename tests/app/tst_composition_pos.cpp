// The "pos" installation as the program composes it: every menu, tool bar
// and opener reaches its window.
#include "CompositionWalk.h"

#include <QtTest>

class TestCompositionPos : public CompositionTest
{
    Q_OBJECT

public:
    TestCompositionPos()
        : CompositionTest(QStringLiteral("pos"))
    {
    }
};

QTEST_MAIN(TestCompositionPos)
#include "tst_composition_pos.moc"
