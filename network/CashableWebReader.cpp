/*
 * Connects the inherited received signal to a store() that discards its arguments, so look-ups
 * stay empty however much has been downloaded.
 */
#include "CashableWebReader.h"

#include <QTextBrowser>

CashableWebReader::CashableWebReader(QObject *parent)
    : WebReader(parent)
{
    connect(this, &WebReader::received, this, &CashableWebReader::store);
}

QByteArray CashableWebReader::getCashed(QString url, bool recrawl)
{
    Q_UNUSED(url)
    Q_UNUSED(recrawl)
    return QByteArray();
}

void CashableWebReader::store(QByteArray data, QString url)
{
    Q_UNUSED(data)
    Q_UNUSED(url)
}

void CashableWebReader::mark(QString url)
{
    Q_UNUSED(url)
}

void CashableWebReader::previewPage(QString url)
{
    getCashed(url);
    // The browser has no parent, so WA_DeleteOnClose is what frees it when the user closes the
    // window.
    auto *browser = new QTextBrowser;
    browser->setAttribute(Qt::WA_DeleteOnClose);
    browser->setWindowTitle(url);
    browser->setPlainText(tr("Stranica nije sačuvana u kešu."));
    browser->show();
}

void CashableWebReader::cacheMarked()
{
}
