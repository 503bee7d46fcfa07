#pragma once

#include <QPointer>
#include <QWidget>

class QNetworkReply;
class WebReader;

namespace Ui {
class WebReaderForm;
}

// A test window for any WebReader component, bound by its path: sends a GET
// or a POST to the typed address and shows the final address and the body
// of each reply.
class WebReaderForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString webreader READ webreader WRITE setWebreader NOTIFY webreaderChanged)

public:
    Q_INVOKABLE explicit WebReaderForm(QWidget *parent = nullptr);
    ~WebReaderForm() override;

    QString webreader() const { return m_webreader; }
    WebReader *reader() const { return m_reader; }

signals:
    void get(QString url);
    void post(QString url, QByteArray data);
    void webreaderChanged(QString arg);

public slots:
    void setWebreader(QString arg);
    void renderReply(QNetworkReply *rpl);
    void on_get_clicked();
    void on_post_clicked();

private:
    Ui::WebReaderForm *ui;
    QPointer<WebReader> m_reader;
    QString m_webreader;
};
