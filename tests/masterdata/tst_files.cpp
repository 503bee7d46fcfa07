// Stored files land only inside the data folder, whole; item pictures come
// from the file a link names.
#include "File.h"
#include "FileModel.h"
#include "Item.h"
#include "ItemImage.h"
#include "ItemImageModel.h"
#include "ItemModel.h"
#include "LogCapture.h"
#include "MasterFixture.h"
#include "TempWorkDir.h"

#include <QtTest>

class TestFiles : public QObject
{
    Q_OBJECT

private slots:
    void refusedPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("parent folder") << "../x";
        QTest::newRow("parent inside data") << "data/../x";
        QTest::newRow("parent, backslashes") << "data\\..\\..\\x";
        QTest::newRow("absolute") << "/tmp/x";
        QTest::newRow("drive letter") << "C:\\Windows\\x.dll";
        QTest::newRow("backslash root") << "\\\\server\\share\\x";
        QTest::newRow("outside the data folder") << "x.png";
        QTest::newRow("the data folder itself") << "data";
        QTest::newRow("a folder named like it") << "database/x";
        QTest::newRow("empty") << "";
    }
    void refusedPaths()
    {
        QFETCH(QString, path);
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        TempWorkDir work;
        QVERIFY(db.exec("INSERT INTO file (id, name, size, data, path) VALUES (1, 'x', 0, NULL, 'data/x')"));
        auto *file = static_cast<File *>(FileModel::instance()->rowsById.value(1));
        file->setData("payload");
        file->setPath(path);
        LogCapture log;
        QVERIFY(!file->save());
        QVERIFY(!file->lastError().isEmpty());
        QVERIFY(log.contains(QtCriticalMsg, "odbijen"));
        // Nothing written anywhere, nothing saved.
        QVERIFY(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        QCOMPARE(db.cli("SELECT path, length(data) FROM file"), QStringList{"data/x|NULL"});
    }

    void acceptedFileLandsWhole()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        TempWorkDir work;
        QVERIFY(db.exec("INSERT INTO file (id, name, size, data, path) VALUES (1, 'cert.pfx', 0, NULL, "
                        "'./data/fiscal/a/certificate.pfx')"));
        auto *file = static_cast<File *>(FileModel::instance()->rowsById.value(1));
        QByteArray content;
        for (int i = 0; i < 300000; ++i)
            content.append(char(i * 7));
        file->setData(content);
        file->setSize(content.size());
        file->setUpdated(3);
        LogCapture log;
        QVERIFY2(file->save(), qPrintable(file->lastError()));
        QVERIFY(log.contains(QtDebugMsg, "Kreiran folder "));
        // Below the folder of the server's files, never over the program's own.
        QVERIFY(!QFile::exists(work.filePath("data/fiscal/a/certificate.pfx")));
        QFile written(work.filePath("data/files/fiscal/a/certificate.pfx"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), content);
        // The path stays as the server wrote it; the content is in the table.
        QCOMPARE(file->path(), QStringLiteral("./data/fiscal/a/certificate.pfx"));
        QCOMPARE(db.cli("SELECT length(data), size, path FROM file"),
                 QStringList{"300000|300000|./data/fiscal/a/certificate.pfx"});
        // No temporary file is left beside it.
        QCOMPARE(QDir(work.filePath("data/files/fiscal/a")).entryList(QDir::Files), QStringList{"certificate.pfx"});
        QCOMPARE(file->localPath(), QStringLiteral("data/files/fiscal/a/certificate.pfx"));

        // Empty content replaces the file with an empty one.
        file->setData(QByteArray());
        QVERIFY(file->save());
        QCOMPARE(QFileInfo(written.fileName()).size(), 0);
    }

    void setters()
    {
        File file;
        file.setSize(0);
        QCOMPARE(file.value("size"), QVariant(0));
        file.setMime(QString());
        file.setPath(QString());
        QVERIFY(file.contains("mime") && file.value("mime").isNull());
        QVERIFY(file.contains("path") && file.value("path").isNull());
        QCOMPARE(File::confinedPath("data/img/x.png"), QDir::current().absoluteFilePath("data/img/x.png"));
        // The server's paths land in its own folder, whatever part of the
        // data folder they name.
        QCOMPARE(File::localPathOf("data/img/x.png"), QStringLiteral("data/files/img/x.png"));
        QCOMPARE(File::localPathOf("data/pelkari.sqlite"), QStringLiteral("data/files/pelkari.sqlite"));
        QCOMPARE(File::localPathOf("data\\settings.ini"), QStringLiteral("data/files/settings.ini"));
        QCOMPARE(File::localPathOf("./data/fiscal/journal/41.json"), QStringLiteral("data/files/fiscal/journal/41.json"));
        QCOMPARE(File::localPathOf("data/files/img/x.png"), QStringLiteral("data/files/img/x.png"));
        QCOMPARE(File::localPathOf("data/../x"), QString());
    }

    void pictures()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec("INSERT INTO item (id, name) VALUES (1, 'Kafa'), (2, 'Čaj'), (3, 'Sok');"
                        "INSERT INTO file (id, name, size, path) VALUES (7, 'caj.png', 1, 'data/caj.png'), "
                        "(8, 'kafa.png', 1, 'data/kafa.png'), (9, 'kafa2.png', 1, 'data/kafa2.png'), "
                        "(5, 'sok.png', 1, 'data/sok.png');"
                        "INSERT INTO item_image (id, item_id, file_id, sort) VALUES "
                        "(7, 2, NULL, 1), (1, 1, 8, 3), (2, 1, 9, 3), (3, 3, 99, 1), (5, 3, 0, 0), (6, 3, NULL, 0)"));
        ItemModel *items = ItemModel::instance();
        const auto item = [items](int id) { return static_cast<Item *>(items->rowsById.value(id)); };
        const auto stored = [](int id) { return static_cast<ItemImage *>(ItemImageModel::instance()->rowsById.value(id)); };
        // Links stored before file_id was filled find their file under
        // their own id: link 7 shows file 7, and so does a file_id of 0.
        QCOMPARE(item(2)->image()->fileId(), 7);
        QCOMPARE(item(2)->imagePath(), QStringLiteral("data/files/caj.png"));
        QCOMPARE(item(2)->image()->name(), QStringLiteral("caj.png"));
        QCOMPARE(stored(5)->fileId(), 5);
        QCOMPARE(stored(5)->path(), QStringLiteral("data/files/sok.png"));
        // No file under the link's own id either: the item's name, no path.
        QVERIFY(!stored(6)->file());
        QCOMPARE(stored(6)->name(), QStringLiteral("Sok"));
        QCOMPARE(stored(6)->path(), QString());
        // Equal sort values: the earlier row; a higher one takes its place.
        QCOMPARE(item(1)->imagePath(), QStringLiteral("data/files/kafa.png"));
        QCOMPARE(item(1)->image()->name(), QStringLiteral("kafa.png"));
        ItemImageModel::instance()->loadJson(
            jsonArray(R"([{"id": 4, "item_id": 1, "file_id": 9, "sort": 4}])"), false);
        QCOMPARE(item(1)->imagePath(), QStringLiteral("data/files/kafa2.png"));
        // A missing file: the item's name and no path; nothing at all when
        // the item is missing too.
        QCOMPARE(item(3)->image()->name(), QStringLiteral("Sok"));
        QCOMPARE(item(3)->imagePath(), QString());
        ItemImage lost;
        lost.setItemId(42);
        lost.setFileId(42);
        QCOMPARE(lost.name(), QString());
        QVERIFY(!item(1)->image() || item(1)->image()->sort() == 4);

        ItemImage link;
        link.setFile(nullptr);
        link.setSort(0);
        link.setItemId(0);
        for (const char *column : {"file_id", "sort", "item_id"})
            QVERIFY(link.contains(column) && link.value(column).isNull());
        // A new link has no id of its own to fall back to.
        QCOMPARE(link.fileId(), 0);
        QVERIFY(!link.file());
        link.setFile(static_cast<File *>(FileModel::instance()->rowsById.value(8)));
        QCOMPARE(link.fileId(), 8);
    }
};

QTEST_MAIN(TestFiles)
#include "tst_files.moc"
