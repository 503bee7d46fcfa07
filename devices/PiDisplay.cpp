/*
 * Keeps the sign's text and passes it out as UTF-8. Both ways of setting the text end in
 * setText(QString), which ignores an unchanged text and otherwise sends through repaint() and
 * write(); the timer repeats the same send. textOn follows the text directly unless feedback is
 * on, and answers arriving through read() set it in either case.
 */
#include "PiDisplay.h"

#include <QDebug>

PiDisplay::PiDisplay(QObject *parent)
    : Object(parent)
{
    // Has to come before setStop(), since changing the column count replaces the text with blanks.
    setCols(8);
    setStop();
}

qint64 PiDisplay::write(const QByteArray &data)
{
    emit sent(data);
    // Reports the whole length, because the signal gives back no count.
    return data.size();
}

void PiDisplay::read(const QByteArray &data)
{
    emit received(data);
    int dropped = 0;
    const QList<QByteArray> lines = m_lines.feed(data, &dropped);
    if (dropped)
        qWarning() << objectName() << "Odbacen odgovor displeja duzi od" << maxLineSize << "bajtova";
    // Only the newest answer counts: it is what the sign shows now.
    if (!lines.isEmpty())
        setTextOn(QString::fromUtf8(lines.last().constData()));
}

void PiDisplay::setText(QString text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged(text);
    repaint();
    if (!m_feedback)
        setTextOn(text);
}

void PiDisplay::setText(int number, QString text, QString fontColor, QString backColor)
{
    m_intValue = number;
    // 0 gives an empty field and a negative number a star. 7 becomes " 7 ", 42 becomes "42 ", and
    // 1234 keeps its four digits.
    QString field = number == 0 ? QString() : number < 0 ? QStringLiteral("*") : QString::number(number);
    // Centred in three places: behind, in front, behind.
    const QChar blank(QLatin1Char(' '));
    if (field.size() < 3)
        field.append(blank);
    if (field.size() < 3)
        field.prepend(blank);
    if (field.size() < 3)
        field.append(blank);
    // Centred in four places: in front, behind, in front, behind.
    QString word = text;
    // "OK" becomes " OK ", "A" becomes "  A ", and an empty word four blanks.
    for (int step = 0; step < 4 && word.size() < 4; ++step) {
        if (step % 2 == 0)
            word.prepend(blank);
        else
            word.append(blank);
    }
    // STOP wins over a positive number, and 0 without STOP emits neither. The signal goes out on
    // each such call, even if the composed text is unchanged, and before text() is updated.
    if (text.contains(QLatin1String("STOP"), Qt::CaseInsensitive))
        emit stop();
    else if (number > 0)
        emit go();
    setText(field + word + fontColor + backColor);
}

void PiDisplay::setIntValue(int value)
{
    setText(value, QString(), QStringLiteral("#FFF"), QStringLiteral("#000"));
}

void PiDisplay::setStop()
{
    setText(-1, QStringLiteral("STOP"), QStringLiteral("#F00"), QStringLiteral("#000"));
}

void PiDisplay::setRows(int rows)
{
    if (rows == m_rows)
        return;
    m_rows = rows;
    emit rowsChanged(rows);
}

void PiDisplay::setCols(int cols)
{
    if (cols == m_cols)
        return;
    m_cols = cols;
    emit colsChanged(cols);
    setText(QString(qMax(0, cols), QLatin1Char(' ')));
}

void PiDisplay::setInterval(int interval)
{
    if (interval == m_interval)
        return;
    // The old timer goes first, or both would fire timerEvent(). An interval of 0 or less leaves
    // the sign without repeats.
    if (m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    if (interval > 0) {
        m_timerId = startTimer(interval, Qt::CoarseTimer);
        if (!m_timerId) {
            qCritical() << objectName() << " ne moze se pokrenuti tajmer";
            return;
        }
        qDebug() << objectName() << " Postavlen interval" << interval;
    }
    m_interval = interval;
    emit intervalChanged(interval);
}

void PiDisplay::timerEvent(QTimerEvent *event)
{
    Q_UNUSED(event)
    repaint();
}

void PiDisplay::setTextOn(QString textOn)
{
    if (textOn == m_textOn)
        return;
    m_textOn = textOn;
    emit textOnChanged(textOn);
}

void PiDisplay::setFeedback(bool feedback)
{
    if (feedback == m_feedback)
        return;
    m_feedback = feedback;
    emit feedbackChanged(feedback);
}

void PiDisplay::setConnected(bool connected)
{
    if (connected == m_connected)
        return;
    m_connected = connected;
    emit connectedChanged(connected);
}

void PiDisplay::repaint()
{
    write(m_text.toUtf8());
}
