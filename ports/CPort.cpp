/*
 * Moves bytes over the kind of line that vrsta() names: serial, TCP, UDP, a started program or a
 * virtual line. Otvori opens it, PosaljiPaket sends, and what arrives goes out as StigaoPaket, for
 * the serial line and the sockets by way of ObradiPaket. The serial line is read in this object's
 * own thread, which openSerial starts and stopReader ends; sockets and the process work through
 * signals. Texts, times and both buffers are shared between threads and are touched under m_mutex.
 */
#include "CPort.h"

#include "PosixSerialBackend.h"

#include <QDebug>
#include <QMetaEnum>
#include <QMutexLocker>
#include <QTcpSocket>
#include <QUdpSocket>

namespace {

const char *openStepMessage(SerialBackend::OpenStep step)
{
    switch (step) {
    case SerialBackend::OpenDevice: return "CreateFile greska ";
    case SerialBackend::GetState: return "GetCommState greska ";
    case SerialBackend::SetState: return "SetCommState greska ";
    case SerialBackend::SetMask: return "SetCommMask greska ";
    case SerialBackend::SetTimeouts: return "SetCommTimeouts greska ";
    }
    return "";
}

// Pause after a failed line-event wait, so a vanished device does not spin the reader.
constexpr int failedWaitPauseMs = 100;

} // namespace

CPort::CPort(QObject *parent)
    : QThread(parent)
{
}

CPort::~CPort()
{
    // The reader reads members of this object: it must end first.
    stopReader();
}

// Takes ownership and destroys the backend held before. Not to be called while the reader runs,
// because run keeps a plain pointer to the old one. The backend serves until stopReader drops it;
// after that openSerial makes a PosixSerialBackend.
void CPort::setBackend(SerialBackend *backend)
{
    m_backend.reset(backend);
}

// Returns a copy made under the lock, since the reader thread uses this text in its log lines
// while another thread may set it. The other locked getters work the same way.
QString CPort::opis() const
{
    QMutexLocker lock(&m_mutex);
    return m_opis;
}

void CPort::setOpis(const QString &opis)
{
    QMutexLocker lock(&m_mutex);
    m_opis = opis;
}

QString CPort::adresa() const
{
    QMutexLocker lock(&m_mutex);
    return m_adresa;
}

void CPort::setAdresa(const QString &adresa)
{
    QMutexLocker lock(&m_mutex);
    m_adresa = adresa;
}

void CPort::setProgram(const QString &program, const QString &arguments)
{
    QMutexLocker lock(&m_mutex);
    m_program = program;
    m_programArguments = arguments;
}

QString CPort::program() const
{
    QMutexLocker lock(&m_mutex);
    return m_program;
}

QString CPort::programArguments() const
{
    QMutexLocker lock(&m_mutex);
    return m_programArguments;
}

QDateTime CPort::rxTime() const
{
    QMutexLocker lock(&m_mutex);
    return m_rxTime;
}

QDateTime CPort::txTime() const
{
    QMutexLocker lock(&m_mutex);
    return m_txTime;
}

// Puts bytes in by hand. On a virtual line the next ObradiPaket emits them as a received packet
// and empties the buffer.
void CPort::appendReceived(const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    m_rxBuffer.append(bytes);
}

QByteArray CPort::receiveBuffer() const
{
    QMutexLocker lock(&m_mutex);
    return m_rxBuffer;
}

// QObject::receivers is protected; this opens the count for StigaoPaket to outside callers.
int CPort::receivers() const
{
    return QObject::receivers(SIGNAL(StigaoPaket(QByteArray)));
}

// --- opening and closing

void CPort::Otvori()
{
    // Serial and UDP know the outcome when their call returns. TCP connects in the background, and
    // m_open turns true later, in Otvoren.
    switch (vrsta()) {
    case Virtual:
        m_open = true;
        break;
    case Serial:
        openSerial();
        break;
    case Tcp:
        openTcp();
        break;
    case Udp:
        openUdp();
        break;
    case Program:
        startProgram();
        break;
    default: // the parallel line and unknown kinds stay closed
        break;
    }
}

bool CPort::openSerial()
{
    m_open = false;
    // An earlier reader must be gone before the backend is opened again under it. This also drops
    // its backend, so the check below comes after.
    stopReader();
    if (!m_backend)
        m_backend.reset(new PosixSerialBackend);
    SerialBackend::LineSettings line;
    line.address = adresa();
    line.baudRate = baud();
    line.byteSize = dataBits();
    line.parity = parity();
    line.stopBits = stopBits();
    // The same three events that run looks for.
    line.comMask = SerialBackend::RxChar | SerialBackend::CtsChange | SerialBackend::DsrChange;
    SerialBackend::OpenStep failed = SerialBackend::OpenDevice;
    if (!m_backend->open(line, &failed)) {
        // A handle a failed open leaves behind is closed at once.
        m_backend->close();
        qWarning().noquote() << openStepMessage(failed);
        return false;
    }
    // Must be cleared before start: stopReader leaves it set, and run would end at its first loop
    // test.
    m_stopping = false;
    m_open = true;
    start(QThread::InheritPriority);
    return true;
}

void CPort::openTcp()
{
    if (!m_tcp) {
        m_tcp = new QTcpSocket(this);
        connect(m_tcp, &QTcpSocket::readyRead, this, &CPort::ObradiPaket);
        connect(m_tcp, &QTcpSocket::disconnected, this, &CPort::Zatvoren);
        connect(m_tcp, &QTcpSocket::connected, this, &CPort::Otvoren);
        connect(m_tcp, &QTcpSocket::stateChanged, this, &CPort::NovoStanje);
        connect(m_tcp, &QTcpSocket::errorOccurred, this, &CPort::TCPGreska);
    }
    // Drops a connection still open or in progress, so that connectToHost starts from an
    // unconnected socket. The signals were connected once, when the socket was made.
    m_tcp->abort();
    m_tcp->connectToHost(adresa(), quint16(ipPort()), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void CPort::openUdp()
{
    if (!m_udp)
        m_udp = new QUdpSocket(this);
    // A bound socket is kept as it is, so a changed port takes effect after Zatvori and a new
    // open.
    if (m_udp->state() == QAbstractSocket::BoundState) {
        m_open = true;
        return;
    }
    // The same port number serves both ends: it is bound here and is the destination port in
    // PosaljiPaket.
    if (!m_udp->bind(QHostAddress::Any, quint16(ipPort()))) {
        m_open = false;
        return;
    }
    m_open = true;
    // Unique connections, so that binding the same socket again does not handle one datagram
    // twice.
    connect(m_udp, &QUdpSocket::readyRead, this, &CPort::ObradiPaket, Qt::UniqueConnection);
    connect(m_udp, &QUdpSocket::disconnected, this, &CPort::Zatvoren, Qt::UniqueConnection);
    connect(m_udp, &QUdpSocket::connected, this, &CPort::Otvoren, Qt::UniqueConnection);
    connect(m_udp, &QUdpSocket::stateChanged, this, &CPort::NovoStanje, Qt::UniqueConnection);
    connect(m_udp, &QUdpSocket::errorOccurred, this, &CPort::TCPGreska, Qt::UniqueConnection);
}

void CPort::startProgram()
{
    const QString program = this->program();
    if (program.isEmpty()) {
        qWarning().noquote() << opis() << "Nije zadat program porta";
        return;
    }
    if (m_process && m_process->state() != QProcess::NotRunning) {
        qWarning().noquote() << opis() << "Program porta vec radi";
        return;
    }
    // The caller is not held up: the program runs on, its output comes
    // through prcReadyRead and its end through prcFinished.
    m_process = new QProcess(this);
    connect(m_process, &QProcess::started, this, &CPort::prcStarted);
    connect(m_process, &QProcess::stateChanged, this, &CPort::prcStateChanged);
    connect(m_process, &QProcess::readyRead, this, &CPort::prcReadyRead);
    connect(m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &CPort::prcFinished);
    connect(m_process, &QProcess::errorOccurred, this, &CPort::prcError);
    // Error output is merged into standard output, so prcReadyRead gets both in one stream.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setReadChannel(QProcess::StandardOutput);
    // Every space separates: "-a 5" gives the arguments "-a" and "5". Quotes do not hold words
    // together.
    m_process->start(program, programArguments().split(QLatin1Char(' ')), QIODevice::ReadWrite);
}

// The order matters: the flag is set first, so that the wait broken by interrupt finds it and the
// loop ends; the backend is closed and destroyed after the thread has finished with it. Must not
// run in the reader thread itself, for instance from a slot connected directly to StigaoPaket, as
// a thread cannot wait for its own end.
void CPort::stopReader()
{
    if (!isRunning())
        return;
    m_stopping = true;
    if (m_backend)
        m_backend->interrupt();
    wait();
    // An interrupted backend stays interrupted: the next open makes a new one.
    if (m_backend)
        m_backend->close();
    m_backend.reset();
}

void CPort::Zatvori()
{
    switch (vrsta()) {
    case Tcp:
        if (m_tcp) {
            // The socket may be in the middle of a signal that led here, so its deletion is left
            // to the event loop. The cleared pointer makes the next open create a new socket.
            m_tcp->close();
            m_tcp->deleteLater();
            m_tcp = nullptr;
        }
        break;
    case Udp:
        if (m_udp) {
            m_udp->close();
            m_udp->deleteLater();
            m_udp = nullptr;
        }
        break;
    case Serial:
        // A running reader takes its backend with it. Without one the backend is closed but kept
        // for the next open.
        if (isRunning())
            stopReader();
        else if (m_backend)
            m_backend->close();
        break;
    default:
        break;
    }
    m_open = false;
}

void CPort::Otvoren()
{
    m_open = true;
}

void CPort::Zatvoren()
{
    m_open = false;
}

void CPort::setDTR(bool on)
{
    Q_UNUSED(on)
}

void CPort::setRTS(bool on)
{
    Q_UNUSED(on)
}

// --- sending

void CPort::PosaljiZnak(char znak)
{
    PosaljiPaket(&znak, 1);
}

void CPort::PosaljiPaket(QByteArray *txb)
{
    if (txb)
        PosaljiPaket(txb->constData(), txb->size());
}

void CPort::PosaljiPaket(QByteArray txb)
{
    PosaljiPaket(txb.constData(), txb.size());
}

// The other overloads end here. The packet is taken from m_txBuffer under the lock, while logging,
// writing and the signal follow after its release, because opis and adresa lock the same mutex.
void CPort::PosaljiPaket(const char *buff, int koliko)
{
    QByteArray packet;
    {
        // Echo sends from the serial reader while others send from their
        // threads: the buffer is taken whole under the lock.
        QMutexLocker lock(&m_mutex);
        m_txBuffer.append(buff, koliko);
        m_txTime = QDateTime::currentDateTime();
        packet = m_txBuffer;
        m_txBuffer.clear();
    }
    if (logTx())
        logPacket(" > ", packet, true);
    switch (vrsta()) {
    case Tcp:
        if (m_tcp && m_tcp->state() == QAbstractSocket::ConnectedState)
            m_tcp->write(packet);
        else
            qWarning().noquote() << opis() + QStringLiteral(" nije otvoren");
        break;
    case Udp: {
        const QHostAddress peer = peerAddress();
        if (m_udp && !peer.isNull())
            m_udp->writeDatagram(packet, peer, quint16(ipPort()));
        else
            qWarning().noquote() << opis() + QStringLiteral(" nije otvoren");
        break;
    }
    case Serial:
        if (m_open && m_backend)
            m_backend->write(packet);
        break;
    default:
        break;
    }
    // Emitted for each kind of line, also when the port was not open: it reports that a packet was
    // handed in, not that the line took it.
    emit PoslatPaket(packet);
}

// --- receiving

void CPort::logPacket(const char *arrow, const QByteArray &bytes, bool upper) const
{
    // With opis "P", the bytes 1B 0A are logged as "P > 1B0A" when sent and "P < 1b0a" when
    // received.
    QByteArray hex = bytes.toHex();
    if (upper)
        hex = hex.toUpper();
    qWarning().noquote() << QString::fromLatin1(opis().toLatin1() + arrow + hex);
}

void CPort::deliver(const QByteArray &bytes)
{
    if (logRx())
        logPacket(" < ", bytes, false);
    emit StigaoPaket(bytes);
}

// QHostAddress parses numeric addresses and looks up no names, so localhost is translated here. An
// empty address gives a null one, which PosaljiPaket takes as nowhere to send and readDatagrams as
// no peer configured.
QHostAddress CPort::peerAddress() const
{
    const QString address = adresa().trimmed();
    if (address.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return QHostAddress(QHostAddress::LocalHost);
    return QHostAddress(address);
}

void CPort::readDatagrams()
{
    const QHostAddress peer = peerAddress();
    // m_udp is tested on every pass because a slot called by deliver may close the port and clear
    // it.
    while (m_udp && m_udp->hasPendingDatagrams()) {
        // pendingDatagramSize returns -1 on failure, which must not become the size of the array.
        QByteArray datagram(int(qMax<qint64>(m_udp->pendingDatagramSize(), 0)), Qt::Uninitialized);
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 got = m_udp->readDatagram(datagram.data(), datagram.size(), &sender, &senderPort);
        if (got < 0)
            continue;
        // With a peer configured, only that host speaks for the device.
        if (!peer.isNull() && !sender.isEqual(peer, QHostAddress::ConvertV4MappedToIPv4)) {
            qWarning().noquote() << opis() << "Odbacen paket sa nepoznate adrese" << sender.toString() << senderPort;
            continue;
        }
        datagram.resize(int(got));
        {
            QMutexLocker lock(&m_mutex);
            // Replaced, not appended: each datagram is a packet of its own.
            m_rxBuffer = datagram;
        }
        deliver(datagram);
    }
}

// Runs in the reader thread for the serial line and as a slot of the sockets otherwise. The
// received bytes pass through m_rxBuffer, which is emptied at the end whether or not they are
// echoed.
void CPort::ObradiPaket()
{
    {
        QMutexLocker lock(&m_mutex);
        m_rxTime = QDateTime::currentDateTime();
    }
    switch (vrsta()) {
    case Virtual: {
        const QByteArray packet = receiveBuffer();
        emit StigaoPaket(packet);
        break;
    }
    case Serial: {
        QByteArray packet;
        {
            QMutexLocker lock(&m_mutex);
            // The reader calls once per byte, so the packet is normally that one byte, preceded by
            // whatever appendReceived has left in the buffer.
            m_rxBuffer.append(m_serialInput);
            packet = m_rxBuffer;
        }
        deliver(packet);
        break;
    }
    case Tcp:
        // As with UDP, a slot may close the port during deliver, hence the test of m_tcp on each
        // pass.
        while (m_tcp && m_tcp->bytesAvailable() > 0) {
            const QByteArray packet = m_tcp->readAll();
            {
                QMutexLocker lock(&m_mutex);
                m_rxBuffer = packet;
            }
            deliver(packet);
        }
        break;
    case Udp:
        readDatagrams();
        break;
    default:
        break;
    }
    // Taken and cleared in one locked step, so that bytes appended by another thread are not lost
    // in between. The lock is released before PosaljiPaket, which takes it again.
    QByteArray echo;
    {
        QMutexLocker lock(&m_mutex);
        echo = m_rxBuffer;
        m_rxBuffer.clear();
    }
    if (ehoRx())
        PosaljiPaket(echo);
}

void CPort::ReEmitujPaket(QByteArray *txb)
{
    if (txb)
        emit StigaoPaket(*txb);
}

void CPort::prcReadyRead()
{
    if (!m_process)
        return;
    QByteArray output;
    while (m_process->bytesAvailable() > 0) {
        const QByteArray chunk = m_process->readAll();
        // The limit holds for the output gathered in one call. A chunk that would pass it is
        // dropped whole, and what was gathered before is still delivered.
        if (output.size() + chunk.size() > maxProgramOutput) {
            qWarning().noquote() << opis() << "Izlaz programa je predug, visak odbacen";
            continue;
        }
        output.append(chunk);
    }
    // Zero bytes are removed: 41 00 42 becomes 41 42.
    output.replace('\0', QByteArray());
    emit StigaoPaket(output);
}

// --- notifications

void CPort::TCPGreska(QAbstractSocket::SocketError error)
{
    qCritical() << "QAbstractSocket::SocketError " << error;
}

void CPort::NovoStanje(QAbstractSocket::SocketState state)
{
    qWarning() << state;
}

void CPort::prcError(QProcess::ProcessError error)
{
    qCritical().noquote() << opis() << adresa() << "Greska procesa = "
                          << QMetaEnum::fromType<QProcess::ProcessError>().valueToKey(error);
    // A process that failed to start emits no finished signal, so prcFinished would not release
    // it. After a crash finished does follow, and the object is left to that.
    if (error == QProcess::FailedToStart && m_process) {
        m_process->deleteLater();
        m_process = nullptr;
    }
}

void CPort::prcFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    qWarning().noquote() << objectName() << "Proces zavrsen, exitCode = " << exitCode << ", exitStatus = "
                         << QMetaEnum::fromType<QProcess::ExitStatus>().valueToKey(exitStatus);
    // Its last output is in: the process object goes once this call returns.
    if (QProcess *process = qobject_cast<QProcess *>(sender())) {
        // startProgram may already have put a new process in m_process; the pointer is cleared
        // just when it still names the one that ended.
        if (process == m_process)
            m_process = nullptr;
        process->deleteLater();
    }
}

void CPort::prcStateChanged(QProcess::ProcessState newState)
{
    const char *name = newState == QProcess::Starting ? "Starting"
        : newState == QProcess::Running              ? "Running"
                                                     : "NotRunning";
    qWarning().noquote() << objectName() << "Promjena stanja procesa u: " << name;
}

// --- serial reader

void CPort::run()
{
    qWarning().noquote() << "started thread port:" << opis() << adresa() << QThread::currentThreadId();
    if (vrsta() != Serial || !m_backend)
        return;
    // Stays valid for the whole loop, because stopReader waits for this thread before it destroys
    // the backend.
    SerialBackend *backend = m_backend.get();
    while (!m_stopping) {
        uint events = 0;
        if (!backend->waitEvent(&events)) {
            // interrupt also ends the wait as a failure; testing the flag first spares a stop the
            // pause.
            if (m_stopping)
                break;
            backend->pause(failedWaitPauseMs);
            continue;
        }
        // One event may stand for several bytes, so reading goes on until the backend has no more.
        // Each byte is handled before the next one overwrites m_serialInput.
        if (events & SerialBackend::RxChar) {
            while (!m_stopping && backend->readByte(&m_serialInput) == SerialBackend::ReadByte)
                ObradiPaket();
        }
        if (events & SerialBackend::CtsChange)
            backend->modemStatus();
        if (events & SerialBackend::DsrChange)
            backend->modemStatus();
    }
}
