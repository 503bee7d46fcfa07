/*
 * Drives the table graph form against a database fixture and compares the tree it shows, flattened
 * to one string, with expected text. Each test makes its own fixture and form, names a table, and
 * from there picks or types a layer in the combo box. The view and the combo box are reached by
 * their object names, "treeView" and "layer". Tests with data rows run on both engines; the others
 * use SQLite alone.
 */
#include "AdminDbFixture.h"
#include "LogCapture.h"

#include "TableGraphAdministrationForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

class TestTableGraph : public QObject
{
    Q_OBJECT

private:
    // The tree as text: "/(Kafa(Sendvič,Čaj),Rock'n'roll)".
    static QString tree(const QModelIndex &index)
    {
        QString text = index.data().toString();
        const QAbstractItemModel *model = index.model();
        QStringList children;
        // Children are written in model row order, so a compare also pins the order of siblings.
        // Only column 0 is followed.
        for (int i = 0; i < model->rowCount(index); ++i)
            children << tree(model->index(i, 0, index));
        if (!children.isEmpty())
            text += QLatin1Char('(') + children.join(QLatin1Char(',')) + QLatin1Char(')');
        return text;
    }
    static QString tree(TableGraphAdministrationForm &form)
    {
        // The model is taken from the view, so the tests judge the tree that is on display.
        QAbstractItemModel *model = form.findChild<QTreeView *>(QStringLiteral("treeView"))->model();
        // A view with no model, or with anything but one root row, gives a marker that no
        // spelled-out tree equals. The compare then fails with a readable text and no null model
        // is touched.
        if (!model || model->rowCount() != 1)
            return QStringLiteral("<none>");
        return tree(model->index(0, 0));
    }
    static QComboBox *layers(TableGraphAdministrationForm &form)
    {
        return form.findChild<QComboBox *>(QStringLiteral("layer"));
    }

private slots:
    void layersAndTree_data() { AdminDbFixture::addEngineRows(); }
    void layersAndTree()
    {
        ADMIN_FIXTURE(db);
        TableGraphAdministrationForm form;
        QSignalSpy named(&form, &TableGraphAdministrationForm::tableNameChanged);
        form.setTableName(QStringLiteral("item"));
        QCOMPARE(named.count(), 1);
        QVERIFY(form.isEnabled());
        QStringList names;
        for (int i = 0; i < layers(form)->count(); ++i)
            names << layers(form)->itemText(i);
        // Layers in the order the database returns them, checked by the client.
        QCOMPARE(names, db.clientRows(QStringLiteral("SELECT DISTINCT layer FROM item_graph")));
        // Naming the table has already chosen the first layer, before the test selects one itself.
        QCOMPARE(layers(form)->currentIndex(), 0);

        layers(form)->setCurrentIndex(names.indexOf(QStringLiteral("grupe")));
        // The dangling child 77 is dropped; child 5's parent 99 is no child, so it hangs under "/";
        // siblings come in reverse result order.
        QCOMPARE(tree(form), QStringLiteral("/(Rock'n'roll,Kafa(Sendvič,Čaj))"));

        layers(form)->setCurrentIndex(names.indexOf(QStringLiteral("pristup")));
        QCOMPARE(tree(form), QStringLiteral("/(Sendvič)"));

        // A cycle cannot hang an item under itself.
        layers(form)->setCurrentIndex(names.indexOf(QStringLiteral("ciklus")));
        QCOMPARE(tree(form), QStringLiteral("/(Čaj(Kafa))"));

        // Naming the same table again must neither repeat the signal nor add its layers to the
        // combo box a second time.
        form.setTableName(QStringLiteral("item"));
        QCOMPARE(named.count(), 1);
        QCOMPARE(layers(form)->count(), names.size());
    }

    void typedLayerIsLiteral_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tree");
        for (int engine : {int(AdminDbFixture::Sqlite), int(AdminDbFixture::Mysql)}) {
            const char *e = engine == AdminDbFixture::Sqlite ? "sqlite" : "mysql";
            // This row finds a child, so a layer spelled 50%'x exists. The next row relies on
            // that: as a LIKE pattern, 50% would match this layer too, and a bare "/" shows it did
            // not.
            QTest::addRow("%s quote and percent", e) << engine << "50%'x" << "/(50 popust)";
            QTest::addRow("%s percent is no wildcard", e) << engine << "50%" << "/";
            // Pasted between single quotes this text would read layer = 'x' OR '1'='1', which
            // holds for every row. A bare root shows that it was compared as one plain value.
            QTest::addRow("%s injection", e) << engine << "x' OR '1'='1" << "/";
            QTest::addRow("%s nothing", e) << engine << "" << "/";
        }
    }
    void typedLayerIsLiteral()
    {
        QFETCH(QString, text);
        QFETCH(QString, tree);
        ADMIN_FIXTURE(db);
        TableGraphAdministrationForm form;
        form.setTableName(QStringLiteral("item"));
        // The log starts after the table is set, so only messages caused by the typed text count.
        LogCapture log;
        layers(form)->setEditText(text);
        // The class name is needed here because the fetched column "tree" hides the static method
        // of the same name.
        QCOMPARE(TestTableGraph::tree(form), tree);
        QVERIFY2(!log.contains(QtCriticalMsg, QString()), qPrintable(log.dump()));
    }

    void everyKeystrokeReloads()
    {
        AdminDbFixture db(AdminDbFixture::Sqlite);
        QVERIFY(db.isValid());
        TableGraphAdministrationForm form;
        form.setTableName(QStringLiteral("item"));
        layers(form)->setEditText(QString());
        QCOMPARE(tree(form), QStringLiteral("/"));
        // A combo box's own completer can fill in the rest of a matching entry while keys arrive,
        // which would change both the text and the number of change signals.
        layers(form)->setCompleter(nullptr);
        QSignalSpy typed(layers(form), &QComboBox::editTextChanged);
        // The text goes through "5", "50" and "50x", hence three signals; only the last one names
        // a layer with a child.
        QTest::keyClicks(layers(form)->lineEdit(), QStringLiteral("50x"));
        QCOMPARE(typed.count(), 3);
        QCOMPARE(tree(form), QStringLiteral("/(50% popust)"));
        // Back at "50" the tree must empty again, so the children found for "50x" may not linger.
        QTest::keyClick(layers(form)->lineEdit(), Qt::Key_Backspace);
        QCOMPARE(tree(form), QStringLiteral("/"));
        // Only the shown tree stays in memory.
        QTRY_COMPARE(form.findChildren<QStandardItemModel *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    }

    void layerPropertyStandsApart()
    {
        AdminDbFixture db(AdminDbFixture::Sqlite);
        QVERIFY(db.isValid());
        TableGraphAdministrationForm form;
        form.setTableName(QStringLiteral("item"));
        const QString before = tree(form);
        const QString current = layers(form)->currentText();
        // Setting the property twice to one value signals once. Neither the combo box nor the tree
        // follows it, which the saved text and tree show.
        QSignalSpy changed(&form, &TableGraphAdministrationForm::layerChanged);
        form.setLayer(QStringLiteral("pristup"));
        form.setLayer(QStringLiteral("pristup"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(form.layer(), QStringLiteral("pristup"));
        QCOMPARE(layers(form)->currentText(), current);
        QCOMPARE(tree(form), before);
    }

    void missingCompanionDisables_data() { AdminDbFixture::addEngineRows(); }
    void missingCompanionDisables()
    {
        ADMIN_FIXTURE(db);
        TableGraphAdministrationForm form;
        QSignalSpy named(&form, &TableGraphAdministrationForm::tableNameChanged);
        form.setTableName(QStringLiteral("tax")); // tax_graph is a view
        QVERIFY(!form.isEnabled());
        // A refused table leaves nothing behind: no signal, no stored name and no layers to pick.
        QCOMPARE(named.count(), 0);
        QCOMPARE(form.tableName(), QString());
        QCOMPARE(layers(form)->count(), 0);
    }
};

QTEST_MAIN(TestTableGraph)
#include "tst_tablegraph.moc"
