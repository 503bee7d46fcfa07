#pragma once

#include "Object.h"

#include <QIcon>

class QTimer;

// An icon with a state badge; blinking badges jump between two corners on
// one process-wide 300 ms timer, so all blinking icons change together.
class ActiveIcon : public Object
{
    Q_OBJECT
    Q_PROPERTY(QIcon icon READ icon WRITE setIcon NOTIFY iconChanged)

public:
    explicit ActiveIcon(QObject *parent = nullptr);
    QIcon icon() const { return m_icon; }
    bool isBlinking() const { return m_blinking; }
    static QTimer *blinkTimer();
    // Whether icons can be drawn at all: only in a GUI application.
    static bool canDraw();

signals:
    void iconChanged(QIcon icon);

public slots:
    void setIcon(QIcon icon);
    void clear();
    void clock();
    void busy();
    void success();
    void warning();
    void error();
    void onTimer();
    void setOverIcon(QIcon aIcon);
    void db();
    void alarm();
    void enable();
    void disable();
    void search();
    void save();

private:
    void steady(const QString &badge);
    void blink(const QString &badge);

    QIcon m_icon;
    QIcon m_alternate;
    QIcon m_base;
    bool m_phase = true;
    bool m_blinking = false;
};
