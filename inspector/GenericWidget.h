#pragma once

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QWidget>

namespace Ui {
class GenericWidget;
}
class LineEdit;
class QLayout;

// Shows any object through its meta-object: a panel of its signals, one of
// its slots and one of its properties. Properties are edited in place and
// follow their change signals; signals are emitted and slots called from
// buttons, with typed arguments asked for in a small dialog.
class GenericWidget : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit GenericWidget(QWidget *parent = nullptr);
    ~GenericWidget() override;

    // Administrators only: refuses to show without the right.
    void setVisible(bool visible) override;

    void setObject(QObject *object);

public slots:
    void setObjectProperty();
    void genericClick();
    void on_filterSlots_textChanged(QString text);
    void on_filterSignals_textChanged(QString text);
    void on_filterProperties_textChanged(QString text);

private:
    void buildProperties();
    void buildSignals();
    void buildSlots();
    void followProperty(const QString &name, LineEdit *edit);
    static void clearLayout(QLayout *layout);
    static bool askArguments(const QString &signature, const QList<QByteArray> &typeNames,
                             QVector<QVariant> &values);

    Ui::GenericWidget *form;
    // Not owned; the inspector outlives the target safely.
    QPointer<QObject> target;
    QStringList signalEntries;
    QStringList slotEntries;
    QStringList methodEntries;
    QStringList propertyNames;
    QMap<QString, QWidget *> propertyLabels;
    QMap<QString, QWidget *> propertyEdits;
    QMap<QString, QWidget *> signalButtons;
    QMap<QString, QWidget *> slotButtons;
};
