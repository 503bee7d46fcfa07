#pragma once

#include <QWidget>

class QLabel;
struct FuelNozzle;

// One nozzle on a dispenser display: a two-character block glyph of the
// nozzle's three state flags; some combinations animate over four refreshes.
class FuelDispenserForm : public QWidget
{
    Q_OBJECT

public:
    explicit FuelDispenserForm(QWidget *parent = nullptr);

    // The glyph for the flags at an animation phase (only its two low bits count).
    static QString glyph(bool flagA, bool flagB0, bool flagB1, int phase);

    FuelNozzle *nozzle = nullptr;
    int phase = 0;
    QLabel *label = nullptr;

public slots:
    void updateUI();
};
