/*
 * Builds three columns of widgets from an object's meta-object and turns clicks and Enter back
 * into calls on that object. setObject() collects names and signatures, and the build methods make
 * widgets from them; a button's text or an edit's object name later tells the handler which member
 * is meant. genericClick() parses that text, lets askArguments() fill in typed values and invokes
 * the member by name. Changes in the object travel the other way, over the connections made by
 * followProperty() and buildSignals(). The handlers test the guarded target pointer first, because
 * the object may die while its panel is open.
 */
#include "GenericWidget.h"

#include "AdminRight.h"
#include "ui_GenericWidget.h"

#include "LineEdit.h"
#include "PropertyFollower.h"
#include "SecretColumns.h"

#include <QDebug>
#include <QDialog>
#include <QLabel>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPushButton>
#include <QSpacerItem>
#include <QThread>
#include <QVBoxLayout>

namespace {

// QGenericArgument has room for ten values; the tenth stays empty.
constexpr int maxArguments = 9;

// Takes up the spare height below the last row, so that the rows stay together at the top of their
// column.
QSpacerItem *closingSpacer()
{
    return new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

// Matches anywhere in the key, ignoring case, and an empty text shows everything again. The class
// name headings are not in the maps, so a filter leaves them visible.
void filterWidgets(const QMap<QString, QWidget *> &widgets, const QString &text)
{
    for (auto it = widgets.cbegin(); it != widgets.cend(); ++it)
        it.value()->setVisible(text.isEmpty() || it.key().contains(text, Qt::CaseInsensitive));
}

// The edit setter that takes a change signal's single parameter.
QString editSlotFor(const QString &signature)
{
    static const QList<QPair<QString, QString>> table = {
        {QStringLiteral("(int)"), QStringLiteral("setInt(int)")},
        {QStringLiteral("(QVariant)"), QStringLiteral("setVariant(QVariant)")},
        {QStringLiteral("(double)"), QStringLiteral("setDouble(double)")},
        {QStringLiteral("(uchar)"), QStringLiteral("setInt(int)")},
        {QStringLiteral("(bool)"), QStringLiteral("setBool(bool)")},
    };
    for (const auto &row : table) {
        if (signature.contains(row.first))
            return row.second;
    }
    return QStringLiteral("setText(QString)");
}

} // namespace

GenericWidget::GenericWidget(QWidget *parent)
    : QWidget(parent)
    , form(new Ui::GenericWidget)
{
    // setupUi() also connects slots named on_<object>_<signal> to the form's widgets. Renaming one
    // of the filter slots therefore breaks it at run time, not at compile time.
    form->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    AdminRight::guard(this);
}

// show() ends up in this virtual method, so the right is asked for however the window is opened.
void GenericWidget::setVisible(bool visible)
{
    QWidget::setVisible(AdminRight::visibleAllowed(this, visible));
}

GenericWidget::~GenericWidget()
{
    // The form object only holds pointers; the widgets themselves are children of this window and
    // go with it.
    delete form;
}

void GenericWidget::setObject(QObject *object)
{
    // A null object leaves the panel showing the previous one.
    if (!object)
        return;
    const QString threadName = object->thread() ? object->thread()->objectName() : QString();
    setWindowTitle(object->objectName() + QStringLiteral(" (") + threadName + QStringLiteral(")"));

    // The maps hold bare pointers to the widgets that clearLayout() deletes, so both must be
    // emptied together. Deleting the old buttons and edits also drops their connections to the
    // previous object.
    signalEntries.clear();
    slotEntries.clear();
    methodEntries.clear();
    propertyNames.clear();
    propertyLabels.clear();
    propertyEdits.clear();
    signalButtons.clear();
    slotButtons.clear();
    clearLayout(form->wProperties);
    clearLayout(form->wSignals);
    clearLayout(form->wSlots);

    target = object;
    const QMetaObject *mo = object->metaObject();
    const QString className = QString::fromLatin1(mo->className());
    // The class name has no bracket, and by that the build methods tell a heading from a member.
    signalEntries << className;
    slotEntries << className;
    methodEntries << className;
    for (int i = 0; i < mo->propertyCount(); ++i)
        propertyNames << QString::fromLatin1(mo->property(i).name());
    // Counting from 0 takes in the members inherited from the base classes too, down to QObject.
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod method = mo->method(i);
        const QString signature = QString::fromLatin1(method.methodSignature());
        switch (method.methodType()) {
        case QMetaMethod::Signal:
            signalEntries << signature;
            break;
        case QMetaMethod::Slot:
            slotEntries << signature;
            break;
        case QMetaMethod::Method:
            methodEntries << signature;
            break;
        default:
            break;
        }
    }

    // The signal list must be complete by now, because followProperty() searches it for change
    // signals.
    buildProperties();
    buildSignals();
    buildSlots();
}

void GenericWidget::buildProperties()
{
    for (const QString &name : qAsConst(propertyNames)) {
        auto *label = new QLabel(name, this);
        auto *edit = new LineEdit(this);
        // setObjectProperty() reads the property's name back from here.
        edit->setObjectName(name);
        edit->setText(PropertyFollower::textOf(target->property(name.toLatin1().constData())));
        // A pass phrase can be set here but is never shown.
        if (SecretColumns::isSecret(name))
            edit->setEchoMode(QLineEdit::Password);
        connect(edit, SIGNAL(returnPressed()), this, SLOT(setObjectProperty()));
        followProperty(name, edit);
        form->wProperties->addWidget(label);
        form->wProperties->addWidget(edit);
        propertyLabels.insert(name, label);
        propertyEdits.insert(name, edit);
    }
    form->wProperties->addItem(closingSpacer());
}

void GenericWidget::followProperty(const QString &name, LineEdit *edit)
{
    const QStringList changes = signalEntries.filter(name + QStringLiteral("Changed"), Qt::CaseSensitive);
    // With no matching signal, or with several such as valueChanged(int) and
    // valueChanged(QString), the choice is unclear and the edit keeps the value read when it was
    // built.
    if (changes.size() != 1)
        return;
    const QByteArray signal = changes.first().toLatin1();
    const QByteArray slot = editSlotFor(changes.first()).toLatin1();
    if (QMetaObject::checkConnectArgs(signal.constData(), slot.constData())) {
        // "2" and "1" are the codes that the SIGNAL() and SLOT() macros put before a signature;
        // connect() needs them when the text is made at run time. For example, levelChanged(int)
        // goes straight to setInt(int).
        connect(target, ("2" + signal).constData(), edit, ("1" + slot).constData());
        return;
    }
    // The signal's parameters do not fit the setter (several values, a
    // narrower integer, another type): re-read the property on each emission
    // so the edit still follows it.
    auto *follower = new PropertyFollower(target, name.toLatin1(), edit);
    if (!follower->follow(target->metaObject()->indexOfSignal(signal.constData())))
        delete follower;
}

void GenericWidget::buildSignals()
{
    for (const QString &entry : qAsConst(signalEntries)) {
        if (!entry.contains('(')) {
            form->wSignals->addWidget(new QLabel(entry, this));
            continue;
        }
        auto *button = new QPushButton(entry, this);
        // Every emission by the object toggles the button, so its pressed look changes when the
        // signal fires.
        button->setCheckable(true);
        // A pointer cannot be typed into a dialog, so such a signal can be watched but not emitted
        // from here.
        if (entry.contains('*'))
            button->setEnabled(false);
        const QByteArray signal = "2" + entry.toLatin1();
        connect(target, signal.constData(), button, SLOT(toggle()));
        // A signal without parameters needs no dialog, so the click is chained directly to it; the
        // others go through genericClick() for their arguments.
        if (entry.contains(QStringLiteral("()")))
            connect(button, SIGNAL(clicked()), target, signal.constData());
        else
            connect(button, SIGNAL(clicked()), this, SLOT(genericClick()));
        form->wSignals->addWidget(button);
        signalButtons.insert(entry, button);
    }
    form->wSignals->addItem(closingSpacer());
}

void GenericWidget::buildSlots()
{
    for (const QString &entry : qAsConst(slotEntries)) {
        if (!entry.contains('(')) {
            form->wSlots->addWidget(new QLabel(entry, this));
            continue;
        }
        auto *button = new QPushButton(entry, this);
        if (entry.contains('*'))
            button->setEnabled(false);
        connect(button, SIGNAL(clicked()), this, SLOT(genericClick()));
        form->wSlots->addWidget(button);
        slotButtons.insert(entry, button);
    }
    form->wSlots->addItem(closingSpacer());
}

void GenericWidget::clearLayout(QLayout *layout)
{
    // takeAt() hands the item over to the caller, so the item is deleted along with its widget.
    // The closing spacer has no widget, and deleting null does nothing.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void GenericWidget::setObjectProperty()
{
    auto *edit = qobject_cast<QLineEdit *>(sender());
    if (!edit)
        return;
    const QByteArray name = edit->objectName().toLatin1();
    // Only declared properties: setting an unknown name would quietly add a
    // dynamic property to the inspected object.
    const bool declared = target && target->metaObject()->indexOfProperty(name.constData()) >= 0;
    // The text is converted to the property's type on writing: for an int property "12" becomes
    // 12, while "abc" makes setProperty() return false. A read-only property fails in the same
    // way.
    if (!declared || !target->setProperty(name.constData(), QVariant(edit->text())))
        qCritical() << "pogresna osobina" << QString::fromLatin1(name)
                    << (SecretColumns::isSecret(QString::fromLatin1(name)) ? SecretColumns::maskText() : edit->text());
}

void GenericWidget::genericClick()
{
    auto *button = qobject_cast<QAbstractButton *>(sender());
    if (!button || !target)
        return;
    const QString signature = button->text();
    const int open = signature.indexOf('(');
    const int close = signature.indexOf(')');
    if (open < 0 || close < 0 || open > close)
        return;
    const QString name = signature.left(open);
    // "setRange(int,int)" gives the name setRange and two parts. Splitting the empty list of
    // "reset()" still gives one empty part, which the loop skips.
    const QStringList parts = signature.mid(open + 1, close - open - 1).split(',');

    QList<QByteArray> typeNames;
    QList<int> typeIds;
    QVector<QVariant> values;
    for (const QString &part : parts) {
        if (part.isEmpty())
            continue;
        const QByteArray typeName = part.toLatin1();
        const int typeId = QMetaType::type(typeName.constData());
        QVariant value{QString()};
        // A QVariant parameter takes the text as it is.
        if (typeId != QMetaType::QVariant)
            value.convert(typeId);
        typeNames << typeName;
        typeIds << typeId;
        values << value;
    }
    if (values.size() > maxArguments) {
        qWarning() << "GenericWidget: more than" << maxArguments << "parameters, not called" << signature;
        return;
    }
    if (!values.isEmpty() && !askArguments(signature, typeNames, values))
        return;
    // The dialog runs its own event loop, in which the object may have been deleted, so the
    // earlier test no longer holds.
    if (!target)
        return;

    QGenericArgument arguments[maxArguments + 1];
    for (int i = 0; i < values.size(); ++i) {
        // The arguments keep only raw pointers, so typeNames and values must stay unchanged until
        // the call below. A QVariant parameter needs the address of the variant itself, any other
        // type the address of the data inside it.
        const void *data = typeIds.at(i) == QMetaType::QVariant
            ? static_cast<const void *>(&values.at(i))
            : values.at(i).constData();
        arguments[i] = QGenericArgument(typeNames.at(i).constData(), data);
    }

    QStringList idTexts;
    QStringList valueTexts;
    for (int i = 0; i < values.size(); ++i) {
        idTexts << QString::number(typeIds.at(i));
        valueTexts << values.at(i).toString();
    }
    QStringList typeTexts;
    for (const QByteArray &t : qAsConst(typeNames))
        typeTexts << QString::fromLatin1(t);
    qDebug() << "pozivam metod " << name << "argumenti " << typeTexts << "tipovi "
             << QStringLiteral("(") + idTexts.join(QStringLiteral(", ")) + QStringLiteral(")")
             << "vrijednosti " << valueTexts;

    // The type names passed along pick the right overload. If the object lives in another thread
    // the call is queued there and runs later; otherwise it has finished when this returns.
    QMetaObject::invokeMethod(target, name.toLatin1().constData(), Qt::AutoConnection,
                              arguments[0], arguments[1], arguments[2], arguments[3], arguments[4],
                              arguments[5], arguments[6], arguments[7], arguments[8], arguments[9]);
}

bool GenericWidget::askArguments(const QString &signature, const QList<QByteArray> &typeNames,
                                 QVector<QVariant> &values)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("GenericWidgetArguments"));
    dialog.setWindowFlags(dialog.windowFlags() | Qt::WindowStaysOnTopHint);
    dialog.setWindowTitle(signature);
    auto *layout = new QVBoxLayout(&dialog);
    QList<LineEdit *> edits;
    for (int i = 0; i < values.size(); ++i) {
        auto *edit = new LineEdit(&dialog);
        layout->addWidget(edit);
        edits << edit;
    }
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Closing the dialog without OK cancels the whole call. The edits belong to the dialog, so
    // their texts are read before it goes out of scope.
    if (dialog.exec() != QDialog::Accepted)
        return false;

    QVector<QVariant> converted;
    for (int i = 0; i < values.size(); ++i) {
        QVariant value{edits.at(i)->text()};
        const int typeId = values.at(i).userType();
        const bool asText = QMetaType::type(typeNames.at(i).constData()) == QMetaType::QVariant;
        // One bad entry cancels the call: "12" for an int passes, while "abc" or an empty field
        // does not. The results gather in a separate list, so the caller's values change only when
        // all of them fit.
        if (!asText && (typeId == QMetaType::UnknownType || !value.convert(typeId))) {
            qDebug() << "unable to convert string to " << QString::fromLatin1(typeNames.at(i));
            return false;
        }
        converted << value;
    }
    values = converted;
    return true;
}

void GenericWidget::on_filterSlots_textChanged(QString text)
{
    filterWidgets(slotButtons, text);
}

void GenericWidget::on_filterSignals_textChanged(QString text)
{
    filterWidgets(signalButtons, text);
}

void GenericWidget::on_filterProperties_textChanged(QString text)
{
    // Label and edit share the property's name as their key, so both halves of a row show or hide
    // together.
    filterWidgets(propertyLabels, text);
    filterWidgets(propertyEdits, text);
}
