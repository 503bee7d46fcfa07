#include "AppResources.h"
#include "Baza.h"
#include "ProgramSources.h"
#include "TestEnv.h"

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QSet>
#include <QTranslator>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

bool isPicture(const QString &name)
{
    static const QStringList suffixes{"png", "svg", "ico", "jpg", "gif", "bmp"};
    return suffixes.contains(QFileInfo(name).suffix().toLower());
}

// One picture a .qrc of the program ships: its resource path and the file
// rcc reads for it.
struct Picture
{
    QString resource;
    QString source;
    QString qrc;
};

// Read from the .qrc files themselves, so that a picture added anywhere is
// checked without a list kept here.
QList<Picture> shippedPictures()
{
    QList<Picture> pictures;
    for (const QString &qrc : ProgramSources::files({".qrc"})) {
        QFile file(qrc);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader xml(&file);
        QString prefix;
        while (!xml.atEnd()) {
            if (!xml.readNextStartElement())
                continue;
            if (xml.name() == QLatin1String("qresource")) {
                prefix = xml.attributes().value("prefix").toString();
            } else if (xml.name() == QLatin1String("file")) {
                const QString alias = xml.attributes().value("alias").toString();
                const QString path = xml.readElementText();
                const QString name = alias.isEmpty() ? path : alias;
                if (isPicture(name) || isPicture(path)) {
                    QString resource = ":/" + prefix + "/" + name;
                    resource.replace(QRegularExpression("/{2,}"), "/");
                    pictures << Picture{resource, QFileInfo(QFileInfo(qrc).dir(), path).absoluteFilePath(), qrc};
                }
            }
        }
    }
    return pictures;
}

int distinctColours(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            colours.insert(line[x]);
    }
    return colours.size();
}

} // namespace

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
    }

    // Every picture shipped is a real one: a Tango icon read from the
    // installed theme (its copyright compiled in beside it) or a drawing of
    // ours in SVG, which Qt loads under the .png name the code uses. The
    // only raster files of our own are the colour swatches of the access
    // forms and the chart the test ticket prints. A generated stand-in, a
    // flat square with a dot, has two or three colours.
    void everyPictureIsReal()
    {
        initAppResources();
        QVERIFY(ProgramSources::text(":/RES/theme/copyright").contains("Tango"));
        const QList<Picture> pictures = shippedPictures();
        QVERIFY(pictures.size() > 100);
        const QString tango = QStringLiteral("/usr/share/icons/Tango/");
        const QRegularExpression swatch(QStringLiteral("^:/color/(box|star)_\\w+\\.png$"));
        QHash<QString, QString> sourceOf;
        QStringList faults;
        for (const Picture &picture : pictures) {
            const QString where = picture.resource + "  (" + QFileInfo(picture.qrc).fileName() + ")";
            const bool isSwatch = swatch.match(picture.resource).hasMatch();
            const bool ours = picture.source.startsWith(QDir(TestEnv::sourceDir()).absolutePath());
            if (!picture.source.startsWith(tango) && !picture.source.endsWith(".svg") && !isSwatch
                && picture.resource != ":/RES/thermaltest.png")
                faults << where + ": neither a Tango icon nor a drawing of ours (" + picture.source + ")";
            if (!ours && !picture.source.startsWith(tango))
                faults << where + ": read from outside the checkout and the theme";
            // One name, one picture, whichever library's file serves it.
            const QString source = QFileInfo(picture.source).canonicalFilePath();
            if (sourceOf.contains(picture.resource) && sourceOf.value(picture.resource) != source)
                faults << where + ": another .qrc ships a different picture under this name";
            sourceOf.insert(picture.resource, source);
            const QImage image(picture.resource);
            if (image.isNull() || QPixmap(picture.resource).isNull()
                || QIcon(picture.resource).pixmap(16, 16).isNull()) {
                faults << where + ": does not load";
                continue;
            }
            if (!isSwatch && distinctColours(image) <= 3)
                faults << where + QStringLiteral(": %1 colours, a stand-in").arg(distinctColours(image));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));

        // No picture lies in the checkout that no .qrc ships: a stand-in
        // left behind when its name got a real picture.
        QSet<QString> shipped;
        for (const Picture &picture : pictures)
            shipped.insert(QFileInfo(picture.source).canonicalFilePath());
        QStringList unshipped;
        for (const QString &file : ProgramSources::files({".png", ".svg", ".ico", ".jpg", ".gif", ".bmp"}))
            if (!shipped.contains(QFileInfo(file).canonicalFilePath()))
                unshipped << file;
        QVERIFY2(unshipped.isEmpty(), qPrintable(unshipped.join('\n')));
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
