// Method calls given as text: "start()", "setInterval(250)", "Port::open()".
#include "Object.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGenericArgument>
#include <QMetaMethod>
#include <QUrl>

namespace {

QString trInvoke(const char *text)
{
    return QCoreApplication::translate("Object", text);
}

// An Object may answer with itself or with an interface it lends, so a step can move to another
// object; a plain QObject can only answer as itself. Null stays null, so one failed step ends the
// chain.
QObject *subObject(QObject *current, const QString &name)
{
    if (!current)
        return nullptr;
    if (auto *o = qobject_cast<Object *>(current))
        return o->as(name);
    return Object::answers(current, name) ? current : nullptr;
}

// QMetaObject::invokeMethod takes ten arguments; the array built for it has one element more than
// this limit, so its last one stays empty.
constexpr int maxArguments = 9;

} // namespace

bool Object::invoke(const QString &pathOrId, const QString &callText)
{
    QObject *object = findObject(pathOrId);
    if (!object) {
        qCritical() << trInvoke("Object %1 not found").arg(callText);
        return false;
    }
    return invoke(object, callText);
}

bool Object::invoke(QObject *object, const QString &callText)
{
    // "Port::open()" gives the step "Port" and the method text "open()"; without "::" the whole
    // text is the method. The split runs over the arguments too, so a "::" inside one has to be
    // percent-encoded.
    QStringList pieces = callText.split(QStringLiteral("::"));
    const QString methodText = pieces.takeLast();
    QObject *current = object;
    for (const QString &name : qAsConst(pieces))
        current = subObject(current, name);

    if (!current) {
        qCritical() << trInvoke("Object %1 not found").arg(methodText);
        return false;
    }

    // The first closing parenthesis ends the arguments, so one inside an argument has to be
    // written as %29.
    const int open = methodText.indexOf('(');
    const int close = methodText.indexOf(')');
    if (open < 0 || close < 0 || open > close) {
        qCritical() << current->objectName() << trInvoke("method %1 not recognized %1 ").arg(methodText);
        return false;
    }

    const QString methodName = methodText.left(open);
    QStringList arguments;
    // Split before decoding, so a comma can be passed as %2C: "a%2Cb,5" gives "a,b" and "5".
    const QStringList rawArguments = methodText.mid(open + 1, close - open - 1).split(',');
    for (const QString &raw : rawArguments)
        arguments.append(QUrl::fromPercentEncoding(raw.toUtf8()));

    // An empty list has to match in full, since splitting an empty text still yields one piece and
    // would count as one argument. "setInterval(250)" has one piece too and fits
    // "setInterval(int)": no comma, plus one.
    const bool wholeMatch = methodText.endsWith(QLatin1String("()"));
    const QMetaObject *mo = current->metaObject();
    QStringList candidates;
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod method = mo->method(i);
        if (method.methodType() == QMetaMethod::Constructor) {
            qDebug() << current->objectName() << trInvoke("method %1 is neither signal nor slot").arg(QString::fromLatin1(method.name()));
            continue;
        }
        const QString signature = QString::fromLatin1(method.methodSignature());
        bool fits;
        if (wholeMatch)
            fits = signature == methodText;
        else
            fits = signature.startsWith(methodName + '(') && signature.count(',') + 1 == arguments.size();
        // A method redeclared in a derived class is listed again with the same signature, which
        // must not count as an ambiguity.
        if (fits && !candidates.contains(signature))
            candidates.append(signature);
    }

    if (candidates.isEmpty()) {
        qCritical() << current->objectName() << trInvoke("method %1 not found").arg(methodName);
        qDebug() << candidates;
        return false;
    }
    // Overloads with equally many parameters stay ambiguous, as the argument texts are not used to
    // tell types apart.
    if (candidates.size() > 1) {
        qCritical() << current->objectName() << trInvoke("too many possible methods with name %1").arg(candidates.join(','));
        return false;
    }

    const QString signature = candidates.first();
    // For "setInterval(int)" this leaves "int"; for "start()" it leaves an empty text, whose
    // single empty piece is skipped below.
    const QString parameterText = signature.mid(signature.indexOf('(') + 1).chopped(1);
    QList<QByteArray> typeNames;
    for (const QString &type : parameterText.split(',')) {
        if (!type.isEmpty())
            typeNames.append(type.toLatin1());
    }
    if (typeNames.size() > maxArguments) {
        qCritical() << current->objectName() << trInvoke("Invoke method %1 failed ").arg(signature);
        return false;
    }

    // Converted values must outlive the call: the generic arguments point into them.
    QVector<QVariant> values(typeNames.size());
    QList<int> typeIds;
    for (int i = 0; i < typeNames.size(); ++i) {
        const int typeId = QMetaType::type(typeNames.at(i).constData());
        typeIds.append(typeId);
        const QString text = arguments.value(i);
        QVariant value(text);
        if (typeId == QMetaType::QVariant) {
            // A QVariant parameter takes the text as it is.
        } else if (!value.convert(typeId)) {
            qWarning() << trInvoke("cannot convert %1 to type %2").arg(text, QString::number(typeId));
        }
        values[i] = value;
    }

    // Elements left at their default have no type name, which is how invokeMethod knows where the
    // arguments end.
    QGenericArgument args[maxArguments + 1];
    for (int i = 0; i < typeNames.size(); ++i) {
        const QVariant &value = values.at(i);
        if (!value.isValid()) {
            qDebug() << trInvoke("QVariant variable %1 is invalid").arg(value.toString());
            continue;
        }
        // A QVariant parameter needs the address of the variant itself, other types the address of
        // the value inside it.
        const void *data = typeIds.at(i) == QMetaType::QVariant ? static_cast<const void *>(&value) : value.constData();
        args[i] = QGenericArgument(typeNames.at(i).constData(), data);
    }

    QStringList typeNumbers;
    for (int id : qAsConst(typeIds))
        typeNumbers.append(QString::number(id));
    QStringList typeTexts;
    for (const QByteArray &name : qAsConst(typeNames))
        typeTexts.append(QString::fromLatin1(name));
    qDebug() << current->objectName() << trInvoke("Invoking method %1").arg(methodName)
             << "args " << typeTexts << "types " << ("(" + typeNumbers.join(", ") + ")")
             << "values " << arguments;

    const QByteArray name = methodName.toLatin1();
    // Runs at once when the object lives in this thread; otherwise the call is queued with copies
    // of the arguments, and true means only that it was queued.
    const bool ok = QMetaObject::invokeMethod(current, name.constData(), Qt::AutoConnection,
                                              args[0], args[1], args[2], args[3], args[4],
                                              args[5], args[6], args[7], args[8], args[9]);
    if (ok) {
        qDebug() << "Invoke success" << current << methodName;
        return true;
    }
    qCritical() << current->objectName() << trInvoke("Invoke method %1 failed ").arg(signature);
    return false;
}
