#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QVariant>

class QLineEdit;

// Keeps a line edit showing a property when the property's change signal
// cannot reach one of the edit's setters directly (its parameters do not
// fit): every emission re-reads the property instead.
class PropertyFollower : public QObject
{
    Q_OBJECT

public:
    PropertyFollower(QObject *target, const QByteArray &property, QLineEdit *edit);

    // Connects the target's signal of that index to refresh().
    bool follow(int signalIndex);

    // The text an edit shows for a property value; byte-sized integers read
    // as numbers, like the integers they are edited as.
    static QString textOf(const QVariant &value);

public slots:
    void refresh();

private:
    QPointer<QObject> m_target;
    QByteArray m_property;
    QLineEdit *m_edit;
};
