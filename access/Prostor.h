#pragma once

#include <QObject>
#include <QString>

// An area that counts what is inside it from entries and exits, and
// announces every new count, also one that did not change. Equal bounds
// (as constructed) mean an unbounded count that may go below zero; with
// distinct bounds the count stays between them.
class Prostor : public QObject
{
    Q_OBJECT

public:
    explicit Prostor(QObject *parent = nullptr);
    ~Prostor() override;

    long id = -1;
    QString naziv = QStringLiteral("-");
    // Set by whoever configures the area; the class never changes them.
    long minimum = 0;
    long maksimum = 0;
    // The count starts at 0 so that entries and exits mean something
    // before the first postaviStanje.
    long stanje = 0;

    // Two values kept for the area's owner, each with a flag saying it was
    // set; nothing here reads them.
    long vrijednostA = 0;
    long imaVrijednostA = 0;
    long vrijednostB = 0;
    long imaVrijednostB = 0;
    void setVrijednostA(long value);
    void setVrijednostB(long value);

signals:
    void novoStanje(long stanje);

public slots:
    // Sets the count; with distinct bounds it is kept from 0 to maksimum.
    void postaviStanje(long vrijednost);
    void onUlaz(long koliko);
    void onIzlaz(long koliko);

private:
    bool bounded() const { return minimum != maksimum; }
    void store(long value);
};
