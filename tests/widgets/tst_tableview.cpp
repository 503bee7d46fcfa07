/*
 * Checks the table view's save name, its export action, the hiding of empty columns, and exports
 * of models that lack rows or columns. Dialog answers are queued in a shared DialogAnswerer before
 * the call that opens the dialog, and messages are read from a LogCapture created beforehand.
 * Files that were written are read back through XlsxCheck.
 */
#include "DialogAnswerer.h"
#include "LogCapture.h"
#include "TableView.h"
#include "TempWorkDir.h"
#include "XlsxCheck.h"

#include <QAction>
#include <QDir>
#include <QJsonArray>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

class TestTableView : public QObject
{
    Q_OBJECT

private slots:
    void saveNameSignalsOnlyChanges()
    {
        TableView view;
        QCOMPARE(view.saveName(), QStringLiteral("export"));
        QSignalSpy spy(&view, &TableView::saveNameChanged);
        view.setSaveName(QStringLiteral("listing"));
        view.setSaveName(QStringLiteral("listing"));
        QCOMPARE(spy.count(), 1);
        // setProperty() returns true only for a declared property, so this also proves that
        // saveName is one. The value differs from "listing", which takes the count from 1 to 2.
        QVERIFY(view.setProperty("saveName", QStringLiteral("x")));
        QCOMPARE(spy.count(), 2);
    }

    void exportActionRunsTheExport()
    {
        TableView view;
        view.addExportAction();
        view.addExportAction();
        // Calling addExportAction() twice adds two actions; the view does not merge them.
        QCOMPARE(view.actions().size(), 2);
        QAction *action = view.actions().first();
        QCOMPARE(action->text(), QStringLiteral("Sačuvaj kao Excell (.xlsx)"));
        QVERIFY(!action->icon().isNull());
        // The dialog is cancelled: the name is logged empty and nothing is written.
        TempWorkDir dir;
        QStandardItemModel model(1, 1);
        view.setModel(&model);
        LogCapture log;
        // The answer has to be queued first, because trigger() runs the dialog before it returns.
        // The pending count of 0 afterwards shows that a dialog did open and took the answer.
        DialogAnswerer::instance()->answer(QString(), QStringLiteral("Cancel"));
        action->trigger();
        QCOMPARE(DialogAnswerer::instance()->pending(), 0);
        QVERIFY2(log.contains(QtDebugMsg, "Saving to"), qPrintable(log.dump()));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }

    void hideEmptyColumns()
    {
        QStandardItemModel model(3, 4);
        model.setItem(2, 1, new QStandardItem(QStringLiteral("x")));
        // An empty string and a null string are both isEmpty(); isNull() is what tells columns 2
        // and 3 apart.
        auto *emptyText = new QStandardItem;
        emptyText->setData(QString(""), Qt::DisplayRole);
        model.setItem(0, 2, emptyText);
        auto *nullText = new QStandardItem;
        nullText->setData(QString(), Qt::DisplayRole);
        model.setItem(1, 3, nullText);
        TableView view;
        view.hideEmptyColumns(); // no model: nothing happens
        view.setModel(&model);
        view.hideEmptyColumns();
        // Column 0 has no items and column 3 holds just a null string, so both are hidden. Column
        // 1 has text in its last row, and the empty but non-null string in column 2 counts as a
        // value.
        QCOMPARE(QList<bool>({view.isColumnHidden(0), view.isColumnHidden(1), view.isColumnHidden(2), view.isColumnHidden(3)}),
                 QList<bool>({true, false, false, true}));
        // once a value arrives the column shows again
        model.setItem(0, 0, new QStandardItem(QStringLiteral("0")));
        // The call also shows columns again, and the text "0" counts as a value.
        view.hideEmptyColumns();
        QVERIFY(!view.isColumnHidden(0));

        QStandardItemModel noRows(0, 2);
        view.setModel(&noRows);
        // Without rows no column can hold a value, so both are hidden.
        view.hideEmptyColumns();
        QVERIFY(view.isColumnHidden(0) && view.isColumnHidden(1));
    }

    void fixedFileAndEdgeModels()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // The folder is named but not yet created, so that the first export meets a missing one.
        const QString downloads = home.filePath("dl");
        QFile dirs(home.filePath("user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write(QStringLiteral("XDG_DOWNLOAD_DIR=\"%1\"\n").arg(downloads).toUtf8());
        dirs.close();
        // QStandardPaths looks for user-dirs.dirs under this folder, so it must be set before the
        // export asks for the download location.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));

        TableView view;
        QStandardItemModel model(0, 2);
        model.setHorizontalHeaderLabels({"Šifra", "Naziv"});
        view.setModel(&model);
        // Neither folder nor extension is given here; the expected path further down shows both
        // being added.
        view.setProperty("file", QStringLiteral("2022-01-01_00_00_00-2022-01-31_23_59_59"));

        // The download folder is missing: no dialog, only the critical line.
        LogCapture log;
        // The list may hold dialogs answered by earlier tests, so the size before the export is
        // compared instead of zero.
        const int dialogs = DialogAnswerer::instance()->answered().size();
        DialogAnswerer::instance()->setRejectUnanswered(true);
        view.exportData();
        DialogAnswerer::instance()->setRejectUnanswered(false);
        QCOMPARE(DialogAnswerer::instance()->answered().size(), dialogs);
        QVERIFY2(log.contains(QtCriticalMsg, "Greška čuvanja " + downloads), qPrintable(log.dump()));

        // A model without rows writes the header row alone.
        QVERIFY(QDir().mkpath(downloads));
        view.exportData();
        const QString name = downloads + "/2022-01-01_00_00_00-2022-01-31_23_59_59.xlsx";
        QJsonArray rows = XlsxCheck::readBack(name).value("rows").toArray();
        QCOMPARE(rows.size(), 1);
        // A cell is read back as a pair of type and value: row 0, second column, then index 1 for
        // the value.
        QCOMPARE(rows.at(0).toArray().at(1).toArray().at(1).toString(), QStringLiteral("Naziv"));

        // No columns: an empty first row, and still a sound file.
        QStandardItemModel none(2, 0);
        view.setModel(&none);
        view.setProperty("file", QStringLiteral("prazno"));
        view.exportData();
        QCOMPARE(XlsxCheck::archiveProblems(downloads + "/prazno.xlsx"), QString());
        rows = XlsxCheck::readBack(downloads + "/prazno.xlsx").value("rows").toArray();
        // A sheet without cells may read back as no rows or as one empty row, and both are
        // accepted.
        QVERIFY(rows.size() <= 1);
        // The variable belongs to the whole process and points into a folder that is removed when
        // this test returns.
        qunsetenv("XDG_CONFIG_HOME");
    }
};

QTEST_MAIN(TestTableView)
#include "tst_tableview.moc"
