// Every class the program's sources make by name, read from the sources
// as tst_resources reads picture paths: the lookups in the class registry
// (Object::metaObjectOfClass), the review windows made through the
// meta-type registry, the tools and fiscal printer menus' openers and the
// installer's printer ports. After MainApp's own registration each must be
// made with the arguments its call site passes, and be what the call site
// uses it as.
#include "DbFixture.h"
#include "FilterLineEdit.h"
#include "JSONArrayTableModel.h"
#include "JSONSelector.h"
#include "MainApp.h"
#include "Object.h"
#include "ProgramSources.h"

#include <QAction>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTableView>
#include <QMetaType>
#include <QRegularExpression>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

enum class Registry { Classes, MetaTypes };

// One class made by name at one place of the sources.
struct Lookup {
    QString className;
    Registry registry;
    // Argument types the call site passes, normalised; alternatives tried in
    // order (a site may fall back to the constructor without arguments).
    QList<QByteArrayList> signatures;
    // What the site uses the made object as; empty when any QObject does.
    QString base;
    QString where;
};

// A helper that takes a class name from its callers and looks it up:
// its callers name the classes.
struct Opener {
    const char *call;       // capture 1 is the class name
    const char *file;       // the helper's own file, where the lookup is
    bool callersElsewhere;  // false: the names are in the helper's file only
    Registry registry;
    const char *signatures; // "QWidget*|": with a parent, else none
    const char *base;
};

const Opener openers[] = {
    {"ReviewWindow::open\\(\\s*\"(\\w+)\"\\s*\\)", "retail/ReviewWindow.cpp", true, Registry::MetaTypes, "QWidget*", "QWidget"},
    {"ReviewWindow::open\\(\\s*\"(\\w+)\"\\s*,", "retail/ReviewWindow.cpp", true, Registry::MetaTypes, "int,QWidget*", "QWidget"},
    {"ReviewWindow::create\\(\\s*\"(\\w+)\"\\s*\\)", "retail/ReviewWindow.cpp", true, Registry::MetaTypes, "QWidget*", "QWidget"},
    {"\\bopenWindow\\(\\s*\"(\\w+)\"", "widgets/ToolsMenu.cpp", true, Registry::Classes, "", "QWidget"},
    {"createRegisteredWidget\\(\\s*QStringLiteral\\(\\s*\"(\\w+)\"", "fiscalprinter/FiscalPrinterMenu.cpp", true,
     Registry::Classes, "QWidget*|", "QWidget"},
    // The port kinds the installer offers; the loader makes the port.
    {"\\{\\s*QStringLiteral\\(\"[^\"]*\"\\),\\s*QStringLiteral\\(\"(\\w+)\"\\)", "installer/PrinterConnection.cpp", false,
     Registry::Classes, "", ""},
};

// Places that use the registries for something else than a class named in
// the sources.
const char *const notClassLookups[] = {
    "core/Object.h",            // the class registry itself
    "core/Object.cpp",
    "loader/ObjectModel.cpp",   // classes named by the component tables: the composition tests build them
    "core/ObjectInvoke.cpp",    // argument types of a call text
    "inspector/GenericWidget.cpp",
};

const QRegularExpression directLookup(
    QStringLiteral(R"re(metaObjectOfClass\(\s*(?:QStringLiteral|QLatin1String)\(\s*"(\w+)"\s*\)\s*\))re"));
const QRegularExpression anyLookup(QStringLiteral(R"(\b(?:metaObjectOfClass|newInstance)\s*\(|QMetaType::type\s*\()"));

QList<QByteArrayList> parseSignatures(const QString &text)
{
    QList<QByteArrayList> result;
    for (const QString &alternative : text.split(QLatin1Char('|'))) {
        QByteArrayList types;
        for (const QString &type : alternative.split(QLatin1Char(','), Qt::SkipEmptyParts))
            types << QMetaObject::normalizedType(type.toLatin1().constData());
        result << types;
    }
    return result;
}

// The text between the parenthesis at `open` and its partner.
QString insideParentheses(const QString &text, int open)
{
    int depth = 0;
    for (int i = open; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('('))
            ++depth;
        else if (text.at(i) == QLatin1Char(')') && --depth == 0)
            return text.mid(open + 1, i - open - 1);
    }
    return QString();
}

QString relative(const QString &file)
{
    return QDir(TestEnv::sourceDir()).relativeFilePath(file);
}

// A direct lookup: the arguments are those of the newInstance that follows
// in the same function, the base what the made object is cast to.
// `consumed` gets the position of that newInstance.
Lookup directSite(const QString &text, const QRegularExpressionMatch &match, const QString &where, int *consumed)
{
    Lookup lookup{match.captured(1), Registry::Classes, {}, QString(), where};
    const int end = text.indexOf(QLatin1String("\n}"), match.capturedEnd());
    const int made = text.indexOf(QLatin1String("newInstance("), match.capturedEnd());
    if (made < 0 || (end >= 0 && made > end))
        return lookup;
    *consumed = made;
    QByteArrayList types;
    const QRegularExpression argument(QStringLiteral(R"(Q_ARG\(\s*([^,]+?)\s*,)"));
    auto it = argument.globalMatch(insideParentheses(text, made + int(strlen("newInstance"))));
    while (it.hasNext())
        types << QMetaObject::normalizedType(it.next().captured(1).toLatin1().constData());
    lookup.signatures << types;
    // "x = ...newInstance(" then "qobject_cast<T *>(x)", or the cast around it.
    const int statement = text.lastIndexOf(QLatin1Char(';'), made);
    const QString before = text.mid(statement + 1, made - statement - 1);
    const QRegularExpression wrapped(QStringLiteral(R"(qobject_cast<\s*(\w+)\s*\*\s*>\(\s*[\w>-]*$)"));
    const QRegularExpression assigned(QStringLiteral(R"((\w+)\s*=[^=]*$)"));
    if (const auto w = wrapped.match(before); w.hasMatch()) {
        lookup.base = w.captured(1);
    } else if (const auto a = assigned.match(before); a.hasMatch()) {
        const QRegularExpression cast(QStringLiteral(R"(qobject_cast<\s*(\w+)\s*\*\s*>\(\s*%1\s*\))").arg(a.captured(1)));
        const auto c = cast.match(text.mid(made, end >= 0 ? end - made : -1));
        if (c.hasMatch())
            lookup.base = c.captured(1);
    }
    return lookup;
}

// Everything the sources make by name; `unfollowed` gets the lookups of a
// shape this test does not read, `unused` the openers no caller uses.
QList<Lookup> lookupsInSources(QStringList *unfollowed, QStringList *unused)
{
    QList<Lookup> lookups;
    QSet<int> openersUsed;
    for (const QString &file : ProgramSources::files({".cpp", ".h"})) {
        const QString text = ProgramSources::text(file);
        const QString name = relative(file);
        const auto where = [&](int position) { return name + QLatin1Char(':') + QString::number(ProgramSources::lineOf(text, position)); };
        QSet<int> followed;
        auto direct = directLookup.globalMatch(text);
        while (direct.hasNext()) {
            const QRegularExpressionMatch match = direct.next();
            int consumed = -1;
            lookups << directSite(text, match, where(match.capturedStart()), &consumed);
            followed << match.capturedStart() << consumed;
        }
        bool helperFile = false;
        for (int i = 0; i < int(std::size(openers)); ++i) {
            const Opener &opener = openers[i];
            const bool own = name == QLatin1String(opener.file);
            helperFile = helperFile || own;
            if (!own && !opener.callersElsewhere)
                continue;
            auto calls = QRegularExpression(QString::fromLatin1(opener.call)).globalMatch(text);
            while (calls.hasNext()) {
                const QRegularExpressionMatch call = calls.next();
                openersUsed << i;
                lookups << Lookup{call.captured(1), opener.registry, parseSignatures(QString::fromLatin1(opener.signatures)),
                                  QString::fromLatin1(opener.base), where(call.capturedStart())};
            }
        }
        const bool elsewhere = std::any_of(std::begin(notClassLookups), std::end(notClassLookups),
                                           [&](const char *f) { return name == QLatin1String(f); });
        if (helperFile || elsewhere)
            continue;
        auto any = anyLookup.globalMatch(text);
        while (any.hasNext()) {
            const QRegularExpressionMatch match = any.next();
            const int at = match.capturedStart();
            if (!followed.contains(at))
                *unfollowed << where(at) + QStringLiteral(": ") + match.captured(0);
        }
    }
    for (int i = 0; i < int(std::size(openers)); ++i) {
        if (!openersUsed.contains(i))
            *unused << QString::fromLatin1(openers[i].call);
    }
    return lookups;
}

const QMetaObject *metaObjectFor(const Lookup &lookup)
{
    if (lookup.registry == Registry::Classes)
        return Object::metaObjectOfClass(lookup.className);
    const int type = QMetaType::type((lookup.className + QLatin1Char('*')).toLatin1().constData());
    return type != QMetaType::UnknownType ? QMetaType::metaObjectForType(type) : nullptr;
}

// Made as the call site makes it: null pointers for its pointer
// arguments, 1 for a number (a store id).
QObject *make(const QMetaObject *meta, const QByteArrayList &types, QString *why)
{
    if (types.size() > 10) {
        *why = QStringLiteral("too many arguments");
        return nullptr;
    }
    void *null = nullptr;
    int one = 1;
    QGenericArgument arguments[10];
    for (int i = 0; i < types.size(); ++i) {
        if (types.at(i).endsWith('*')) {
            arguments[i] = QGenericArgument(types.at(i).constData(), &null);
        } else if (types.at(i) == "int") {
            arguments[i] = QGenericArgument("int", &one);
        } else {
            *why = QStringLiteral("an argument of type ") + QString::fromLatin1(types.at(i)) + QStringLiteral(" this test cannot give");
            return nullptr;
        }
    }
    QObject *made = meta->newInstance(arguments[0], arguments[1], arguments[2], arguments[3], arguments[4], arguments[5],
                                      arguments[6], arguments[7], arguments[8], arguments[9]);
    if (!made)
        *why = QStringLiteral("no invokable constructor (") + QString::fromLatin1(types.join(", ")) + QLatin1Char(')');
    return made;
}

} // namespace

class TestClassLookups : public QObject
{
    Q_OBJECT

private slots:
    void everyClassMadeByNameIsMade()
    {
        DbFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        MainApp app;
        app.registerObjects();

        QStringList unfollowed;
        QStringList unused;
        const QList<Lookup> lookups = lookupsInSources(&unfollowed, &unused);
        QVERIFY2(unfollowed.isEmpty(), qPrintable("lookups by name of a shape this test does not read:\n" + unfollowed.join('\n')));
        QVERIFY2(unused.isEmpty(), qPrintable("openers that no call names a class for (changed shape?):\n" + unused.join('\n')));
        QVERIFY(!lookups.isEmpty());

        QStringList faults;
        for (const Lookup &lookup : lookups) {
            const QString site = lookup.where + QStringLiteral(" ") + lookup.className;
            const QMetaObject *meta = metaObjectFor(lookup);
            if (!meta) {
                faults << site + (lookup.registry == Registry::Classes ? QStringLiteral(": not in the class registry")
                                                                       : QStringLiteral(": no meta-type ") + lookup.className + "*");
                continue;
            }
            QString why;
            std::unique_ptr<QObject> made;
            for (const QByteArrayList &types : lookup.signatures) {
                made.reset(make(meta, types, &why));
                if (made)
                    break;
            }
            if (lookup.signatures.isEmpty()) {
                // Only looked up: it must at least be made the loader's way.
                made.reset(make(meta, {}, &why));
            }
            if (!made) {
                faults << site + QStringLiteral(": ") + why;
                continue;
            }
            if (QString::fromLatin1(made->metaObject()->className()) != lookup.className)
                faults << site + QStringLiteral(": made a ") + made->metaObject()->className();
            if (!lookup.base.isEmpty() && !made->inherits(lookup.base.toLatin1().constData()))
                faults << site + QStringLiteral(": is no ") + lookup.base;
            qInfo().noquote() << site << "->" << made->metaObject()->className();
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // The row picker's filter line is the widgets' own, made by name: the
    // choices of its funnel menu (case, syntax) decide what the picker shows.
    void rowPickerFilterLine()
    {
        MainApp app;
        app.registerObjects();
        JSONArrayTableModel model;
        model.setJsonArray(QJsonDocument::fromJson(R"([
            {"id":1,"kupac":"Mesara Kod Brke","iznos":10},
            {"id":2,"kupac":"Pekara Zora","iznos":2.5},
            {"id":3,"kupac":"pekara Mak","iznos":7.25}
        ])").array());
        model.setColumns({"id", "datum", "broj", "tip", "pib", "kupac", "iznos"});
        JSONSelector dialog;
        dialog.setModel(&model);
        auto *edit = qobject_cast<FilterLineEdit *>(dialog.filterEdit());
        QVERIFY(edit);
        QCOMPARE(edit->objectName(), QStringLiteral("filter"));
        const auto choose = [edit](const QString &text) {
            for (QAction *action : edit->findChildren<QAction *>()) {
                if (action->text() == text) {
                    action->trigger();
                    return true;
                }
            }
            return false;
        };
        QAbstractItemModel *shown = dialog.tableView()->model();

        edit->setText(QStringLiteral("^p"));
        QCOMPARE(shown->rowCount(), 0); // fixed text at first
        QVERIFY(choose(QStringLiteral("Regularni izraz")));
        QCOMPARE(shown->rowCount(), 2); // any case
        QVERIFY(choose(QStringLiteral("Razlikuj mala i velika slova")));
        QCOMPARE(shown->rowCount(), 1);
        QCOMPARE(shown->index(0, 0).data().toInt(), 3);
        QVERIFY(choose(QStringLiteral("Specijalni znaci")));
        edit->setText(QStringLiteral("P*Z"));
        QCOMPARE(shown->rowCount(), 1);
        QCOMPARE(shown->index(0, 0).data().toInt(), 2);
        QVERIFY(choose(QStringLiteral("Regularni izraz")));
        edit->setText(QStringLiteral("[")); // not a valid pattern: nothing matches
        QCOMPARE(shown->rowCount(), 0);
    }
};

QTEST_MAIN(TestClassLookups)
#include "tst_classlookups.moc"
