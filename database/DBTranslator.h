#pragma once

#include <QMap>
#include <QString>
#include <QTranslator>

// A translator fed from the table "translation": it answers every lookup,
// marks untranslated texts with a visible pseudo-translation, and records
// each unknown text as a new row so the table fills itself. Main thread only.
class DBTranslator : public QTranslator
{
    Q_OBJECT

public:
    explicit DBTranslator(QObject *parent = nullptr);

    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override;

    // The source text with its lower-case vowels marked.
    static QString pseudoTranslation(const QString &text);

public slots:
    void insertTranslation(QString c, QString d, QString t, QString value);

private:
    void load();
    void storeNewText(const QString &context, const QString &comment, const QString &text) const;

    // context -> comment -> source text -> translation; lookups add to it.
    mutable QMap<QString, QMap<QString, QMap<QString, QString>>> translations;
};
