// The "pos_rs" installation as the program composes it: every menu, tool bar
// and opener reaches its window.
#include "CompositionWalk.h"

#include <QtTest>

class TestCompositionPosRs : public CompositionTest
{
    Q_OBJECT

public:
    TestCompositionPosRs()
        : CompositionTest(QStringLiteral("pos_rs"))
    {
    }
};

QTEST_MAIN(TestCompositionPosRs)
#include "tst_composition_pos_rs.moc"
