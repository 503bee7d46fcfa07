#pragma once

#include "SerialBackend.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QMutex>
#include <QProcess>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class QTcpSocket;
class QUdpSocket;

// The older packet port: one device over one transport chosen by `vrsta`
// (0 virtual channel fed by a concentrator, 1 parallel line, 2 serial line,
// 3 TCP client, 4 UDP, 5 external program). Every read from the transport
// ends in one `StigaoPaket`, every send in one `PoslatPaket`. Only the
// serial reader runs in the port's own thread; sockets, the program and
// sends work in the caller's thread. Settings, flags, buffers and times are
// shared between that reader and the GUI, so they are reached only through
// the guarded accessors below. Created by the port table loader, never by
// the component loader.
class CPort : public QThread
{
    Q_OBJECT

public:
    enum Kind { Virtual = 0, Parallel = 1, Serial = 2, Tcp = 3, Udp = 4, Program = 5 };

    explicit CPort(QObject *parent = nullptr);
    ~CPort() override;

    // Takes ownership; used by the next serial open. Without one, each
    // serial open makes a termios backend of its own.
    void setBackend(SerialBackend *backend);

    // --- settings (table `Portovi`)
    int id() const { return m_id; }
    void setId(int id) { m_id = id; }
    int vrsta() const { return m_vrsta; }
    void setVrsta(int vrsta) { m_vrsta = vrsta; }
    QString opis() const;
    void setOpis(const QString &opis);
    QString adresa() const;
    void setAdresa(const QString &adresa);
    int ipPort() const { return m_ipPort; }
    void setIpPort(int port) { m_ipPort = port; }
    int baud() const { return m_baud; }
    void setBaud(int baud) { m_baud = baud; }
    int dataBits() const { return m_dataBits; }
    void setDataBits(int bits) { m_dataBits = bits; }
    int parity() const { return m_parity; }
    void setParity(int parity) { m_parity = parity; }
    int stopBits() const { return m_stopBits; }
    void setStopBits(int stopBits) { m_stopBits = stopBits; }

    // The program a port of kind 5 runs and its argument line. Set from the
    // configuration only: the monitor window edits the description and the
    // address, never what gets started.
    void setProgram(const QString &program, const QString &arguments);
    QString program() const;
    QString programArguments() const;

    // --- flags
    bool isOpen() const { return m_open; }
    bool logRx() const { return m_logRx; }
    void setLogRx(bool on) { m_logRx = on; }
    bool logTx() const { return m_logTx; }
    void setLogTx(bool on) { m_logTx = on; }
    bool ehoRx() const { return m_ehoRx; }
    void setEhoRx(bool on) { m_ehoRx = on; }
    // Kept for the monitor window; no send path reads it.
    bool ehoTx() const { return m_ehoTx; }
    void setEhoTx(bool on) { m_ehoTx = on; }
    enum Line { DTR, RTS, CTS, DSR, RNG, DCD, LineCount };
    bool line(Line which) const { return m_lines[which]; }

    // --- traffic
    QDateTime rxTime() const;
    QDateTime txTime() const;
    // The concentrator fills a virtual port's receive buffer, then calls ObradiPaket.
    void appendReceived(const QByteArray &bytes);
    QByteArray receiveBuffer() const;

    // --- transport
    void Otvori();
    void Zatvori();
    void setDTR(bool on);
    void setRTS(bool on);
    // The older printer drivers ask these; the lines are not wired.
    bool cts() const { return false; }
    bool dsr() const { return false; }
    int lineStatus() const { return -1; }
    int receivers() const;

    // A program's output beyond this is dropped with a warning.
    static constexpr int maxProgramOutput = 1024 * 1024;

signals:
    void StigaoPaket(QByteArray paket);
    void PoslatPaket(QByteArray paket);
    void OnDSR(bool set);
    void OnCTS(bool set);
    void OnDCD(bool set);
    void OnRTS(bool set);
    void OnDTR(bool set);
    void OnRNG(bool set);

public slots:
    void Otvoren();
    void Zatvoren();
    void ObradiPaket();
    void PosaljiZnak(char znak);
    void PosaljiPaket(const char *buff, int koliko);
    void PosaljiPaket(QByteArray *txb);
    void PosaljiPaket(QByteArray txb);
    void ReEmitujPaket(QByteArray *txb);
    void TCPGreska(QAbstractSocket::SocketError error);
    void NovoStanje(QAbstractSocket::SocketState state);
    void prcError(QProcess::ProcessError error);
    void prcFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void prcReadyReadStandardError() {}
    void prcReadyReadStandardOutput() {}
    void prcStarted() {}
    void prcReadyRead();
    void prcStateChanged(QProcess::ProcessState newState);

protected:
    void run() override;

private:
    bool openSerial();
    void openTcp();
    void openUdp();
    void startProgram();
    void stopReader();
    void logPacket(const char *arrow, const QByteArray &bytes, bool upper) const;
    void deliver(const QByteArray &bytes);
    void readDatagrams();
    // The host datagrams are taken from; null when no peer is configured.
    QHostAddress peerAddress() const;

    mutable QMutex m_mutex; // guards the texts, buffers and times below
    QByteArray m_rxBuffer;
    QByteArray m_txBuffer;
    QDateTime m_rxTime;
    QDateTime m_txTime;
    QString m_adresa = QStringLiteral("192.168.1.201");
    QString m_opis;
    QString m_program;
    QString m_programArguments;

    std::atomic<bool> m_lines[LineCount] = {};
    std::atomic<int> m_vrsta{Virtual};
    std::atomic<int> m_id{-1};
    std::atomic<int> m_ipPort{4204};
    std::atomic<int> m_dataBits{8};
    std::atomic<int> m_baud{9600};
    std::atomic<int> m_parity{0};
    std::atomic<int> m_stopBits{0};
    std::atomic<bool> m_logRx{false};
    std::atomic<bool> m_logTx{false};
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_ehoRx{false};
    std::atomic<bool> m_ehoTx{false};
    std::atomic<bool> m_stopping{false};

    QTcpSocket *m_tcp = nullptr;
    QUdpSocket *m_udp = nullptr;
    QProcess *m_process = nullptr;
    std::unique_ptr<SerialBackend> m_backend;
    char m_serialInput = 0;
};
