#include "AppResources.h"
#include "Baza.h"
#include "ProgramSources.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTranslator>
#include <QRegularExpression>
#include <QtTest>

class TestAppResources : public QObject
{
    Q_OBJECT

private slots:
    void translationsAndStyle()
    {
        initAppResources();
        QVERIFY(QFile::exists(":/style/pos.qss"));
        QTranslator cyrillic;
        QVERIFY(cyrillic.load(":/translation/sr-Cyrl-RS.qm"));
        QCOMPARE(cyrillic.translate("Object", "Object %1 not found"), QString::fromUtf8("Објекат %1 није пронађен"));
        QTranslator latin;
        QVERIFY(latin.load(":/translation/sr-Latn-ME.qm"));
        // The access control forms in Serbian.
        const char *const crud[][2] = {{"Select", "Odaberi"}, {"Delete", "Obriši"}, {"Update", "Izmijeni"}, {"Insert", "Dodaj"}};
        for (const auto &pair : crud)
            QCOMPARE(latin.translate("AccessControlAdministrationForm", pair[0], "crud"), QString::fromUtf8(pair[1]));
        for (const char *form : {"AccessCenterForm", "AccessControlConfigForm"}) {
            QCOMPARE(latin.translate(form, "Form"), QString("Administracija Baze Podataka"));
            QCOMPARE(cyrillic.translate(form, "Form"), QString::fromUtf8("Администрација Базе Података"));
        }
    }

    // The HTTP server's test page for the web-socket receipt intake: its
    // sample request must be a receipt the intake can read.
    void receiptTestPage()
    {
        initAppResources();
        QFile page(":/www/fiscal.html");
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        const int open = html.indexOf('>', html.indexOf("<textarea id=\"request\"")) + 1;
        const QString sample = html.mid(open, html.indexOf("</textarea>", open) - open);
        QJsonParseError error;
        const QJsonObject request = QJsonDocument::fromJson(sample.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(!request.value("document").toObject().value("sale").toArray().isEmpty());
        QVERIFY(html.contains("ws://localhost:8023"));
    }

    // Every file the program names by a resource path is compiled in: the
    // pictures of tabs, buttons and menus, style sheets, scripts. A path
    // without a file suffix is the start of a name made at run time.
    void everyNamedResourceExists()
    {
        initAppResources();
        Baza::instance();
        // Looked for with QFile::exists and used only when a build has them.
        const QStringList probed{":/sql/schema.sql", ":/sql/sql/collector.sql"};
        const QRegularExpression path(QStringLiteral("(?<![\\w])(:/[\\w./+ -]*\\.[A-Za-z0-9]+)(?![\\w])"));
        const QStringList files = ProgramSources::files({".cpp", ".h", ".ui", ".qss", ".sql"});
        QVERIFY(files.size() > 100);
        QStringList missing;
        int checked = 0;
        for (const QString &file : files) {
            auto it = path.globalMatch(ProgramSources::text(file));
            while (it.hasNext()) {
                QString name = it.next().captured(1);
                // Extra slashes after the colon name the same resource.
                name.replace(QRegularExpression("^:/+"), ":/");
                if (probed.contains(name))
                    continue;
                ++checked;
                if (!QFile::exists(name))
                    missing << name + "  (" + QFileInfo(file).fileName() + ")";
            }
        }
        QVERIFY(checked > 100);
        missing.removeDuplicates();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join('\n')));
        // The icon theme's copyright travels with its pictures, and they are
        // real pictures.
        QVERIFY(ProgramSources::text(":/RES/theme/copyright").contains("Tango"));
        for (const char *picture : {":/RES/Basket.png", ":/RES/tax.png", ":/RES/rs232.png", ":/stop.png"})
            QVERIFY2(!QImage(picture).isNull(), picture);
    }

    // A line break in a form's text is a real one, never the two characters
    // backslash and n (the form compiler writes those as they stand).
    void formTextsHoldRealLineBreaks()
    {
        const QStringList forms = ProgramSources::files({".ui"});
        QVERIFY(!forms.isEmpty());
        const QRegularExpression escaped(QStringLiteral("<string[^>]*>[^<]*\\\\n"));
        for (const QString &form : forms)
            QVERIFY2(!escaped.match(ProgramSources::text(form)).hasMatch(), qPrintable(form));
    }
};

QTEST_MAIN(TestAppResources)
#include "tst_resources.moc"
