#pragma once

#include <QSplitter>

class Splitter : public QSplitter
{
    Q_OBJECT
    Q_PROPERTY(QString sizes READ sizesText WRITE setSizes NOTIFY sizesChanged)

public:
    Q_INVOKABLE explicit Splitter(QWidget *parent = nullptr);
    // The last sizes text applied, not the live pane sizes.
    QString sizesText() const { return m_sizes; }

signals:
    void sizesChanged(QString arg);

public slots:
    void setSizes(QString arg);

private:
    QString m_sizes;
};
