#include "AppStyle.h"

#include "DateTimeViews.h"
#include "MyProxyStyle.h"

#include <QApplication>
#include <QDebug>
#include <QFile>

bool applyAppStyle(QApplication *app, const QString &styleSheet)
{
    QApplication::setStyle(new MyProxyStyle);
    DateTimeViews::install(app);
    QFile qss(styleSheet);
    if (!qss.open(QIODevice::ReadOnly)) {
        qWarning() << "Nije pronadjen fajl " << styleSheet;
        return false;
    }
    // A sheet ends at its first NUL byte, as a C string would.
    const QByteArray content = qss.readAll();
    const int zero = content.indexOf('\0');
    app->setStyleSheet(QString::fromUtf8(zero < 0 ? content : content.left(zero)));
    return true;
}
