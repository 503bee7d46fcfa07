/*
 * Replaces QLabel's painting with one line that is cut anew on each paint to the current width.
 */
#include "ElidedLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

ElidedLabel::ElidedLabel(QWidget *parent)
    : QLabel(parent)
{
}

QRect ElidedLabel::textArea() const
{
    const int m = margin();
    return contentsRect().adjusted(m, m, -m, -m);
}

QString ElidedLabel::shownText() const
{
    // One line: the line breaks of a message read as blanks here.
    QString line = text();
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A label narrower than its margins would give a negative width, so it is held at zero.
    return fontMetrics().elidedText(line, Qt::ElideRight, qMax(0, textArea().width()));
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    drawFrame(&painter);
    // visualAlignment() swaps left and right in a right-to-left layout.
    style()->drawItemText(&painter, textArea(), int(QStyle::visualAlignment(layoutDirection(), alignment())),
                          palette(), isEnabled(), shownText(), foregroundRole());
}
