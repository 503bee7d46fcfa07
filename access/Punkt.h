#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

// A passage point that only announces what passes it: passages, entries
// and exits. Its ulaz and izlaz match an area's onUlaz and onIzlaz, so
// plain connections let a point drive an area's count (see Prostor).
class Punkt : public QObject
{
    Q_OBJECT

public:
    explicit Punkt(QObject *parent = nullptr);
    ~Punkt() override;

    long id = -1;
    QString naziv = QStringLiteral("-");

signals:
    // koliko units passed, by ko, at kada; the shorter forms take the
    // defaults (one unit, nobody in particular, the time of the emission).
    void prolaz(long koliko = 1, long ko = 0, QDateTime kada = QDateTime::currentDateTime());
    void ulaz(long koliko);
    void izlaz(long koliko);
};
