/*
 * Serves as a target for the inspector's tests: a setter stores its value and emits its change
 * signal even when the value is the same, and a slot notes its arguments in a common list, so a
 * test can compare what was typed with what arrived.
 */
#pragma once

#include <QObject>
#include <QPoint>
#include <QVariant>

// An object with one member of each shape the inspector handles.
class Probe : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY iconChanged)
    Q_PROPERTY(bool open READ open WRITE setOpen NOTIFY openChanged)
    Q_PROPERTY(int level READ level WRITE setLevel NOTIFY levelChanged)
    Q_PROPERTY(uchar small READ small WRITE setSmall NOTIFY smallChanged)
    Q_PROPERTY(double ratio READ ratio WRITE setRatio NOTIFY ratioChanged)

public:
    int count() const { return m_count; }
    QString icon() const { return m_icon; }
    bool open() const { return m_open; }
    int level() const { return m_level; }
    uchar small() const { return m_small; }
    double ratio() const { return m_ratio; }
    void setCount(int c) { m_count = c; emit countChanged(c); }
    void setIcon(const QString &i) { m_icon = i; emit iconChanged(i); }
    void setOpen(bool o) { m_open = o; emit openChanged(o); }
    // Emits two values, so 7 goes out as 7 and 14, and the signal does not match the one-parameter
    // setter.
    void setLevel(int l) { m_level = l; emit levelChanged(l, l * 2); }
    void setSmall(uchar s) { m_small = s; emit smallChanged(s); }
    // Two signals with the same parameter follow one write, so the parameter alone cannot tell
    // which belongs to the property.
    void setRatio(double r) { m_ratio = r; emit ratioChanged(r); emit ratioChangedAgain(r); }

    // One entry per slot call, arguments in parameter order; reset, which has none, leaves its
    // name.
    QList<QVariantList> calls;

signals:
    void countChanged(int count);
    void iconChanged(QString icon);
    void openChanged(bool open);
    void levelChanged(int level, int twice);
    void smallChanged(uchar small);
    void ratioChanged(double ratio);
    void ratioChangedAgain(double ratio);
    void pinged();
    void sent(int value);
    void pointed(QObject *object);

public slots:
    void take(int n, QString s, double d) { calls << QVariantList{n, s, d}; }
    void reset() { calls << QVariantList{QStringLiteral("reset")}; }
    void takeVariant(QVariant v) { calls << QVariantList{v}; }
    void takePoint(QPoint p) { calls << QVariantList{p}; }

private:
    int m_count = 3;
    QString m_icon = QStringLiteral("kasa");
    bool m_open = false;
    int m_level = 0;
    uchar m_small = 0;
    double m_ratio = 0.5;
};
