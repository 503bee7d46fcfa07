/*
 * Sets the proxy style before it opens the sheet, so widgets have that style even when the file
 * cannot be read.
 */
#include "AppStyle.h"

#include "MyProxyStyle.h"

#include <QApplication>
#include <QByteArray>
#include <QDebug>
#include <QFile>

bool applyAppStyle(QApplication *app, const QString &styleSheetFile)
{
    QApplication::setStyle(new MyProxyStyle);
    QFile qss(styleSheetFile);
    if (!qss.open(QIODevice::ReadOnly)) {
        qWarning() << "Nije pronadjen fajl " << styleSheetFile;
        return false;
    }
    const QByteArray content = qss.readAll();
    // Without a NUL indexOf gives -1, and the whole content is used.
    const int zero = content.indexOf('\0');
    app->setStyleSheet(QString::fromUtf8(zero < 0 ? content : content.left(zero)));
    return true;
}
