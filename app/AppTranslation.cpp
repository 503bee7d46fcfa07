/*
 * Builds the resource path from the locale name, so "sr-Latn-ME" loads
 * ":/translation/sr-Latn-ME.qm", and tells the outcome in the log and the return value.
 */
#include "AppTranslation.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTranslator>

bool installAppTranslation(QCoreApplication *app, const QString &localeName)
{
    auto *translator = new QTranslator(app);
    const bool loaded = translator->load(QStringLiteral(":/translation/") + localeName + QStringLiteral(".qm"));
    qDebug() << QString::fromUtf8("Učitavanje prevoda ") << (loaded ? "true" : "false");
    QCoreApplication::installTranslator(translator);
    return loaded;
}
