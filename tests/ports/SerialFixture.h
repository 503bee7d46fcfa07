#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A socat pty pair: the program opens end a(), the imitated device end b().
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    bool isValid() const { return m_valid; }
    QString a() const { return m_dir.filePath("a"); }
    QString b() const { return m_dir.filePath("b"); }

private:
    QTemporaryDir m_dir;
    QProcess m_socat;
    bool m_valid = false;
};

// The python3-serial device on end b: answers each expected chunk.
class SerialPeer
{
public:
    // Pairs of hex texts: what the device waits for, what it answers.
    SerialPeer(const QString &device, int baud, const QList<QPair<QByteArray, QByteArray>> &script);
    ~SerialPeer();
    bool isReady() const { return m_ready; }
    // Hex of every chunk the device read, once it has finished.
    QStringList finish();

private:
    QProcess m_python;
    bool m_ready = false;
};
