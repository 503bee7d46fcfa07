#pragma once

#include "WebReader.h"

#include <QMap>

// Reads a web page, cuts its first form out, collects the form's input
// fields into parameters (by id), shows them in a window with a "Prikazi"
// button, and posts them back to the form's action as a url-encoded form.
class HtmlFormParser : public WebReader
{
    Q_OBJECT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)

public:
    Q_INVOKABLE explicit HtmlFormParser(QObject *parent = nullptr);

    QString url() const { return m_url; }
    QString action() const { return m_action; }
    QMap<QString, QString> parameters() const { return m_parameters; }
    bool formParsed() const { return m_formParsed; }
    // The address and body postForm sends.
    QString postAddress() const;
    QByteArray postBody() const;

signals:
    void urlChanged(QString arg);

public slots:
    void readForm();
    void addParameter(QString name, QString value);
    void setUrl(QString arg);
    virtual void processReply(QNetworkReply *reply);
    void showForm();
    void postForm();

private:
    bool parseForm(const QByteArray &body);

    QString m_url;
    QString m_action;
    bool m_formParsed = false;
    QMap<QString, QString> m_parameters;
};
