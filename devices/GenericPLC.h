#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// The mirror of a small programmable controller's digital channels. The
// controller reports its states as short text messages ("u0110" for the
// inputs, "i10" for the outputs); each channel is one character, '0', '1'
// or '?' while not yet reported. Whatever the installation sends to the
// controller passes through write unchanged.
class GenericPLC : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString digitalInput READ digitalInput WRITE setDigitalInput NOTIFY digitalInputChanged)
    Q_PROPERTY(QString digitalOutput READ digitalOutput WRITE setDigitalOutput NOTIFY digitalOutputChanged)

public:
    Q_INVOKABLE explicit GenericPLC(QObject *parent = nullptr);

    // "inputs:outputs", for example "8:4".
    QString model() const { return m_model; }
    QString digitalInput() const { return m_digitalInput; }
    QString digitalOutput() const { return m_digitalOutput; }

signals:
    void sent(const QByteArray &data);
    void received(const QByteArray &data);
    void modelChanged(QString arg);
    void digitalInputChanged(QString arg);
    void digitalOutputChanged(QString arg);

public slots:
    // Every lower-case letter after the chunk's first byte starts a new
    // message. Nothing is kept between chunks: a message cut by the line
    // arrives as two pieces, and the second one is ignored.
    void read(const QByteArray &data);
    void write(const QByteArray &data);
    // Marks every channel of the new model as not yet reported.
    void setModel(QString arg);
    void setDigitalInput(QString arg);
    void setDigitalOutput(QString arg);
    // One message: its kind byte and the state string after it.
    void processData(const QByteArray &data);

private:
    QString m_model;
    QString m_digitalInput;
    QString m_digitalOutput;
};
