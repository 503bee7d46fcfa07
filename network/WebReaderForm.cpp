/*
 * Ties two buttons and two output fields to a WebReader found by its path. Clicks become the
 * form's own get and post signals, which setWebreader connects to the reader's slots, and the
 * reader's replyFinished comes back to renderReply.
 */
#include "WebReaderForm.h"
#include "ui_WebReaderForm.h"

#include "Object.h"
#include "WebReader.h"

#include <QDebug>
#include <QNetworkReply>

WebReaderForm::WebReaderForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::WebReaderForm)
{
    // setupUi also connects the on_..._clicked slots by name, so renaming one of them or its
    // button silently breaks the link.
    ui->setupUi(this);
}

WebReaderForm::~WebReaderForm()
{
    delete ui;
}

void WebReaderForm::setWebreader(QString arg)
{
    if (arg == m_webreader)
        return;
    auto *reader = qobject_cast<WebReader *>(Object::findObject(arg));
    if (reader) {
        m_reader = reader;
        connect(this, &WebReaderForm::get, reader, &WebReader::get);
        connect(this, &WebReaderForm::post, reader, &WebReader::post);
        connect(reader, &WebReader::replyFinished, this, &WebReaderForm::renderReply);
    } else {
        qCritical().noquote() << objectName() + " nije pronadjen objekat " + arg;
    }
    m_webreader = arg;
    emit webreaderChanged(arg);
}

void WebReaderForm::renderReply(QNetworkReply *rpl)
{
    if (!rpl)
        return;
    const QByteArray body = rpl->readAll();
    const QString url = rpl->url().toString();
    // The receiver owns the reply, so it is released here, after body and address have been
    // copied.
    rpl->deleteLater();
    // The display stops at the first NUL byte: "abc", NUL, "def" shows as "abc".
    const int nul = body.indexOf('\0');
    ui->html->setText(QString::fromLatin1(nul < 0 ? body : body.left(nul)));
    ui->location->setText(url);
}

void WebReaderForm::on_get_clicked()
{
    emit get(ui->address->text());
}

void WebReaderForm::on_post_clicked()
{
    emit post(ui->address->text(), ui->data->text().toUtf8());
}
