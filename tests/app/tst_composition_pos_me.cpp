// The "pos_me" installation as the program composes it: every menu, tool bar
// and opener reaches its window.
#include "CompositionWalk.h"

#include <QtTest>

class TestCompositionPosMe : public CompositionTest
{
    Q_OBJECT

public:
    TestCompositionPosMe()
        : CompositionTest(QStringLiteral("pos_me"))
    {
    }
};

QTEST_MAIN(TestCompositionPosMe)
#include "tst_composition_pos_me.moc"
