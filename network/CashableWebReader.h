#pragma once

#include "WebReader.h"

// A WebReader with the slots of a page cache but no store behind them:
// every look-up yields an empty page and the cache operations do nothing.
class CashableWebReader : public WebReader
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit CashableWebReader(QObject *parent = nullptr);

public slots:
    QByteArray getCashed(QString url, bool recrawl = false);
    void store(QByteArray data, QString url);
    void mark(QString url);
    void previewPage(QString url);
    void cacheMarked();
};
