#pragma once

#include "LineBuffer.h"
#include "Object.h"
#include "PortInterface.h"

#include <QString>

// A small remote sign at a gate or lane that shows one short message: a
// number, a word of up to four letters and two colours (free places of a
// car park, a red STOP). Keeps the text the sign should show, sends it
// through `sent`, repeats it on a timer and takes back in `textOn` the line
// the sign reports that it shows.
class PiDisplay : public Object, public PortInterface
{
    Q_OBJECT
    Q_INTERFACES(PortInterface)
    Q_PROPERTY(int rows READ rows WRITE setRows NOTIFY rowsChanged)
    Q_PROPERTY(int cols READ cols WRITE setCols NOTIFY colsChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(int intValue READ intValue WRITE setIntValue)
    Q_PROPERTY(QString textOn READ textOn WRITE setTextOn NOTIFY textOnChanged)
    Q_PROPERTY(bool feedback READ feedback WRITE setFeedback NOTIFY feedbackChanged)
    Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY connectedChanged)

public:
    Q_INVOKABLE explicit PiDisplay(QObject *parent = nullptr);

    // A sign's answer longer than this without a line feed is dropped.
    static constexpr int maxLineSize = 1024;

    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    QString text() const { return m_text; }
    int interval() const { return m_interval; }
    int intValue() const { return m_intValue; }
    QString textOn() const { return m_textOn; }
    bool feedback() const { return m_feedback; }
    bool connected() const { return m_connected; }

signals:
    void received(const QByteArray &data) override;
    void sent(const QByteArray &data) override;
    void rowsChanged(int rows);
    void colsChanged(int cols);
    void textChanged(QString text);
    void intervalChanged(int interval);
    void textOnChanged(QString textOn);
    void feedbackChanged(bool feedback);
    void connectedChanged(bool connected);
    void stop();
    void go();

public slots:
    void read(const QByteArray &data) override;
    qint64 write(const QByteArray &data) override;

    void setText(QString text);
    // Composes the sign's text: number (3), text (4), font and background
    // colour, nothing cut; emits stop() for a STOP text, go() for a number.
    void setText(int number, QString text, QString fontColor = QStringLiteral("#FFF"),
                 QString backColor = QStringLiteral("#000"));
    void setIntValue(int value);
    void setStop();
    void setRows(int rows);
    void setCols(int cols);
    void setInterval(int interval);
    void setTextOn(QString textOn);
    void setFeedback(bool feedback);
    void setConnected(bool connected);
    void repaint();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    int m_rows = 1;
    int m_cols = 0;
    QString m_text;
    int m_interval = 0;
    int m_intValue = -1;
    int m_timerId = 0;
    QString m_textOn;
    bool m_feedback = false;
    bool m_connected = true;
    LineBuffer m_lines{QByteArrayLiteral("\n"), maxLineSize};
};
