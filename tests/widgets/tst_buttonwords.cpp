// Tool buttons whose picture is missing say what they do in words; Qt's
// own arrow buttons are left to draw their arrows.
#include "ButtonWords.h"

#include <QAction>
#include <QPixmap>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

// One root widget holds buttons that lack a picture, one that has a picture and the buttons Qt
// creates itself, so a single call to ensure has to tell them apart.
class TestButtonWords : public QObject
{
    Q_OBJECT

private slots:
    void wordsOnlyWhereThePictureIsMissing()
    {
        QWidget root;
        // The layout reparents each added widget to root, so root on the stack deletes them at the
        // end.
        auto *layout = new QVBoxLayout(&root);
        auto *tipped = new QToolButton;
        tipped->setToolTip("Pretraga");
        tipped->setIcon(QIcon("slika-koje-nema.png")); // as a missing picture loads
        auto *pictured = new QToolButton;
        QPixmap picture(16, 16);
        picture.fill(Qt::red);
        pictured->setIcon(QIcon(picture));
        // The tool tip is set here too, so the empty text expected below shows that a tip alone
        // brings no words when there is a picture.
        pictured->setToolTip("Stampa");
        auto *acting = new QToolButton;
        acting->setDefaultAction(new QAction("Zakljuci", acting));
        // A page button of a tool bar: a checkable action without words.
        auto *page = new QToolButton;
        auto *pageAction = new QAction(QIcon("slika-koje-nema.png"), QString(), page);
        pageAction->setCheckable(true);
        // The action's text is empty, so the tool tip is the one place the word Prodaja can come
        // from.
        pageAction->setToolTip("Prodaja");
        page->setDefaultAction(pageAction);
        auto *arrow = new QToolButton;
        arrow->setArrowType(Qt::DownArrow);
        auto *tabs = new QTabWidget;
        tabs->setUsesScrollButtons(true);
        // Thirty tabs are far wider than the 200 pixels given to root, so the tab bar needs its
        // scroll buttons.
        for (int i = 0; i < 30; ++i)
            tabs->addTab(new QWidget, QString("Kartica %1").arg(i));
        auto *bar = new QToolBar;
        for (int i = 0; i < 30; ++i)
            bar->addAction(QString("Akcija %1").arg(i));
        for (QWidget *w : {static_cast<QWidget *>(tipped), static_cast<QWidget *>(pictured),
                           static_cast<QWidget *>(acting), static_cast<QWidget *>(page), static_cast<QWidget *>(arrow),
                           static_cast<QWidget *>(tabs), static_cast<QWidget *>(bar)})
            layout->addWidget(w);
        root.resize(200, 400);

        ButtonWords::ensure(&root);
        QCOMPARE(tipped->text(), QStringLiteral("Pretraga"));
        QCOMPARE(tipped->toolButtonStyle(), Qt::ToolButtonTextOnly);
        QCOMPARE(pictured->text(), QString());
        QCOMPARE(pictured->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QCOMPARE(acting->text(), QStringLiteral("Zakljuci"));
        QCOMPARE(acting->toolButtonStyle(), Qt::ToolButtonTextOnly);
        // Switching pages away and back changes the action: the words stay.
        for (bool checked : {true, false, true}) {
            // The action starts unchecked, so all three passes are real changes. A tool button
            // copies the text of its default action again whenever that action changes, which
            // would wipe words set on the button alone.
            pageAction->setChecked(checked);
            QCOMPARE(page->text(), QStringLiteral("Prodaja"));
        }
        QCOMPARE(page->toolButtonStyle(), Qt::ToolButtonTextOnly);
        QCOMPARE(arrow->text(), QString());
        const QList<QToolButton *> scroll = tabs->tabBar()->findChildren<QToolButton *>();
        // Without this check an empty list would let the loop pass without testing anything.
        QVERIFY(!scroll.isEmpty());
        for (QToolButton *button : scroll) {
            QVERIFY2(button->text().isEmpty(), qPrintable(button->objectName()));
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        }
        // This is the object name Qt gives the button that opens the actions a tool bar has no
        // room for.
        QToolButton *extension = bar->findChild<QToolButton *>("qt_toolbar_ext_button");
        QVERIFY(extension);
        QVERIFY(extension->text().isEmpty());
    }
};

QTEST_MAIN(TestButtonWords)
#include "tst_buttonwords.moc"
