// The "pelkari" installation as the program composes it: every menu, tool bar
// and opener reaches its window.
#include "CompositionWalk.h"

#include <QtTest>

class TestCompositionPelkari : public CompositionTest
{
    Q_OBJECT

public:
    TestCompositionPelkari()
        : CompositionTest(QStringLiteral("pelkari"))
    {
    }
};

QTEST_MAIN(TestCompositionPelkari)
#include "tst_composition_pelkari.moc"
