/*
 * Turns comma-separated text into pane sizes, "200,300" into 200 and 300, and remembers the text.
 */
#include "Splitter.h"

#include <QDebug>

Splitter::Splitter(QWidget *parent)
    : QSplitter(parent)
{
}

void Splitter::setSizes(QString arg)
{
    // Repeating the last text does nothing, even if the panes were dragged since.
    if (m_sizes == arg)
        return;
    QList<int> sizes;
    const QStringList parts = arg.split(QLatin1Char(','));
    for (const QString &part : parts)
        sizes.append(part.toInt()); // not a number: 0
    QSplitter::setSizes(sizes);
    qDebug() << "Postavljene proporcije " << sizes;
    m_sizes = arg;
    emit sizesChanged(arg);
}
