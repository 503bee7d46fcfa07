/*
 * Drives a serial line through the POSIX terminal calls. open() configures the device and records
 * a baseline of modem bits and error counters; waitEvent() sleeps in poll and turns waiting bytes
 * and differences from that baseline into event flags. readByte() then fetches the bytes, and
 * clearError() hands over the error flags waitEvent() gathered. interrupt() ends both kinds of
 * sleep, in waitEvent() and in pause(), and none of these methods clears its flag again, so later
 * waits return at once.
 */
#include "PosixSerialBackend.h"

#include <QMutexLocker>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/serial.h>
#endif

namespace {

// Finds the termios constant for a rate. A rate outside the table, such as 12345, returns false
// and leaves *speed unset. The two fastest entries are conditional because not every platform
// defines them.
bool speedOf(int baudRate, speed_t *speed)
{
    static const struct { int rate; speed_t speed; } table[] = {
        {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200},
        {300, B300}, {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400},
        {4800, B4800}, {9600, B9600}, {19200, B19200}, {38400, B38400},
        {57600, B57600}, {115200, B115200}, {230400, B230400},
#ifdef B460800
        {460800, B460800},
#endif
#ifdef B921600
        {921600, B921600},
#endif
    };
    for (const auto &entry : table) {
        if (entry.rate == baudRate) {
            *speed = entry.speed;
            return true;
        }
    }
    return false;
}

// Returns CS8 for a bad size too, so the caller must look at *ok and not at the result.
tcflag_t sizeFlag(int byteSize, bool *ok)
{
    *ok = true;
    switch (byteSize) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    case 8: return CS8;
    }
    *ok = false;
    return CS8;
}

} // namespace

// Checks every setting before it touches *tio, so a false return leaves the structure as it was.
// Parity runs 0 none, 1 odd, 2 even, 3 mark, 4 space.
bool PosixSerialBackend::applyLineSettings(const LineSettings &settings, termios *tio)
{
    speed_t speed;
    bool sizeOk = false;
    const tcflag_t size = sizeFlag(settings.byteSize, &sizeOk);
    if (!speedOf(settings.baudRate, &speed) || !sizeOk || settings.parity < 0 || settings.parity > 4
        || settings.stopBits < 0 || settings.stopBits > 2)
        return false;
#ifndef CMSPAR
    // Mark and space parity need CMSPAR; without it they are refused rather than run as odd or
    // even.
    if (settings.parity >= 3)
        return false;
#endif

    ::cfmakeraw(tio);
    // The structure still holds what the device was last set to, and the code below only adds
    // bits, so the old size, parity, stop bit and flow control bits have to go first.
    tio->c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
#ifdef CMSPAR
    tio->c_cflag &= ~CMSPAR;
#endif
    // CLOCAL makes the line ignore carrier detect, so a device that never raises it still works;
    // CREAD turns the receiver on.
    tio->c_cflag |= size | CLOCAL | CREAD;
    switch (settings.parity) {
    case 1: tio->c_cflag |= PARENB | PARODD; break;
    case 2: tio->c_cflag |= PARENB; break;
#ifdef CMSPAR
    case 3: tio->c_cflag |= PARENB | PARODD | CMSPAR; break;
    case 4: tio->c_cflag |= PARENB | CMSPAR; break;
#endif
    }
    // PARENB sets the frame format; INPCK makes the driver check the parity of incoming
    // characters.
    if (settings.parity != 0)
        tio->c_iflag |= INPCK;
    // POSIX knows one or two stop bits; one and a half runs as two.
    if (settings.stopBits != 0)
        tio->c_cflag |= CSTOPB;
    // With both at 0 a read returns at once, giving 0 when no byte waits, which readByte reports
    // as ReadNothing.
    tio->c_cc[VMIN] = 0;
    tio->c_cc[VTIME] = 0;
    ::cfsetispeed(tio, speed);
    ::cfsetospeed(tio, speed);
    return true;
}

PosixSerialBackend::PosixSerialBackend()
{
    // The pipe lets interrupt() wake a thread that sleeps in poll. Both ends are non-blocking, so
    // draining stops when the pipe is empty and a full pipe cannot hold up interrupt().
    if (::pipe(m_wakePipe) == 0) {
        for (int fd : m_wakePipe) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
}

PosixSerialBackend::~PosixSerialBackend()
{
    close();
    for (int fd : m_wakePipe) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool PosixSerialBackend::open(const LineSettings &settings, OpenStep *failedStep)
{
    close();
    // errno is passed as an argument, so it is saved before close() can change it. The caller gets
    // the step that failed, and the descriptor does not stay open.
    auto fail = [&](OpenStep step, int code) {
        m_lastError = code;
        *failedStep = step;
        close();
        return false;
    };

    const QByteArray path = settings.address.toLocal8Bit();
    // O_NOCTTY keeps the line from becoming the process's controlling terminal, and O_NONBLOCK
    // keeps open from waiting for a carrier.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(OpenDevice, errno);
    // Stored before the configuration steps so that fail() can close it.
    m_fd = fd;
    // Nobody else may open the line while we hold it.
    ::ioctl(fd, TIOCEXCL);

    termios tio {};
    if (::tcgetattr(fd, &tio) != 0)
        return fail(GetState, errno);

    if (!applyLineSettings(settings, &tio))
        return fail(SetState, EINVAL);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        return fail(SetState, errno);

    // DTR and RTS held on while the port is open; lines a device lacks are ignored.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &lines);

    m_mask = settings.comMask;

    // Reads return at once with what is waiting.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
        return fail(SetTimeouts, errno);

    // Baseline for waitEvent, which reports only what changes after this point; errors left from
    // an earlier opening are dropped.
    m_haveModemBits = readModemBits(&m_modemBits);
    m_counters = readCounters();
    m_pendingErrors = 0;
    return true;
}

void PosixSerialBackend::close()
{
    // Swapping in -1 takes the descriptor in one step, so a second close finds -1 and cannot close
    // a number the system has since given to another file.
    const int fd = m_fd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

bool PosixSerialBackend::readModemBits(int *bits) const
{
    const int fd = m_fd;
    return fd >= 0 && ::ioctl(fd, TIOCMGET, bits) == 0;
}

// Only Linux offers these counters here. Where they cannot be read, waitEvent skips the comparison
// if valid is false, and so reports no Break or LineError.
PosixSerialBackend::Counters PosixSerialBackend::readCounters() const
{
    Counters c;
#if defined(__linux__) && defined(TIOCGICOUNT)
    serial_icounter_struct icount {};
    const int fd = m_fd;
    if (fd >= 0 && ::ioctl(fd, TIOCGICOUNT, &icount) == 0) {
        c.frame = icount.frame;
        c.overrun = icount.overrun;
        c.parity = icount.parity;
        c.brk = icount.brk;
        c.bufOverrun = icount.buf_overrun;
        c.valid = true;
    }
#endif
    return c;
}

// Returns true with at least one event from the mask, or false on interrupt or failure; an
// interrupt leaves m_lastError untouched. RxChar is reported as long as bytes wait, so a caller
// that leaves some unread is called back at once.
bool PosixSerialBackend::waitEvent(uint *events)
{
    *events = 0;
    const uint lineMask = CtsChange | DsrChange | RlsdChange | Break | LineError;
    for (;;) {
        if (m_interrupted)
            return false;
        const int fd = m_fd;
        if (fd < 0) {
            m_lastError = EBADF;
            return false;
        }
        pollfd fds[2] = {{fd, short((m_mask & RxChar) ? POLLIN : 0), 0}, {m_wakePipe[0], POLLIN, 0}};
        // Modem bits and error counters do not wake poll, so watching them needs a regular
        // timeout. With RxChar alone the thread can sleep until a byte or a wake-up arrives.
        const int timeout = (m_mask & lineMask) ? pollIntervalMs : -1;
        const int ready = ::poll(fds, 2, timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            m_lastError = errno;
            return false;
        }
        if (fds[1].revents & POLLIN) {
            char drain[16];
            // Emptied so that old wake-up bytes do not end a later poll.
            while (::read(m_wakePipe[0], drain, sizeof drain) > 0) {
            }
            return false;
        }
        // poll reports these flags without being asked and would return at once each time, so
        // going round again would spin.
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            m_lastError = EIO;
            return false;
        }
        if (fds[0].revents & POLLIN)
            *events |= RxChar;

        if (m_mask & (CtsChange | DsrChange | RlsdChange)) {
            int bits = 0;
            if (readModemBits(&bits)) {
                if (m_haveModemBits) {
                    // XOR leaves the bits that differ: with CTS on before, and CTS and DSR on now,
                    // only DSR remains and DsrChange is set.
                    const int changed = bits ^ m_modemBits;
                    if (changed & TIOCM_CTS)
                        *events |= CtsChange;
                    if (changed & TIOCM_DSR)
                        *events |= DsrChange;
                    if (changed & TIOCM_CD)
                        *events |= RlsdChange;
                }
                m_modemBits = bits;
                m_haveModemBits = true;
            }
        }
        if (m_mask & (Break | LineError)) {
            const Counters now = readCounters();
            if (now.valid && m_counters.valid) {
                // Tested for difference and not for growth, so a counter that wraps round still
                // counts as changed.
                if (now.brk != m_counters.brk) {
                    *events |= Break;
                    m_pendingErrors |= BreakFlag;
                }
                uint errors = 0;
                if (now.frame != m_counters.frame)
                    errors |= Frame;
                if (now.overrun != m_counters.overrun)
                    errors |= Overrun;
                if (now.parity != m_counters.parity)
                    errors |= RxParity;
                if (now.bufOverrun != m_counters.bufOverrun)
                    errors |= RxOver;
                if (errors) {
                    *events |= LineError;
                    // Collected until clearError fetches them, so errors from several rounds add
                    // up.
                    m_pendingErrors |= errors;
                }
            }
            m_counters = now;
        }
        *events &= m_mask;
        // A timeout, or a change outside the mask, leaves nothing here and the wait goes on. With
        // LineError but not Break in the mask, a break is noted for clearError but does not itself
        // end the wait.
        if (*events)
            return true;
    }
}

SerialBackend::ReadResult PosixSerialBackend::readByte(char *byte)
{
    const int fd = m_fd;
    if (fd < 0) {
        m_lastError = EBADF;
        return ReadFailed;
    }
    const ssize_t n = ::read(fd, byte, 1);
    if (n == 1)
        return ReadByte;
    // An empty queue or an interrupted call is no failure; the caller can simply wait for the next
    // event.
    if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return ReadNothing;
    m_lastError = errno;
    return ReadFailed;
}

// Returns the number of bytes the driver took, which can be less than asked. If 60 of 100 bytes go
// out and the queue then stays full for a second, the result is 60 with m_lastError EAGAIN. A hard
// error gives -1 only when nothing was written before it.
qint64 PosixSerialBackend::write(const QByteArray &data)
{
    const int fd = m_fd;
    if (fd < 0) {
        m_lastError = EBADF;
        return -1;
    }
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The driver's queue is full: give the line a moment to drain.
            pollfd out = {fd, POLLOUT, 0};
            if (::poll(&out, 1, 1000) > 0 && !(out.revents & (POLLERR | POLLHUP | POLLNVAL)))
                continue;
            m_lastError = EAGAIN;
            break;
        }
        // A write that returns 0 sets no errno, so EIO stands in for it.
        m_lastError = n < 0 ? errno : EIO;
        return done > 0 ? done : -1;
    }
    return done;
}

SerialBackend::ModemStatus PosixSerialBackend::modemStatus()
{
    ModemStatus status;
    int bits = 0;
    if (readModemBits(&bits)) {
        status.cts = bits & TIOCM_CTS;
        status.dsr = bits & TIOCM_DSR;
        status.rlsd = bits & TIOCM_CD;
    }
    return status;
}

SerialBackend::ErrorStatus PosixSerialBackend::clearError()
{
    ErrorStatus status;
    status.errors = m_pendingErrors;
    // Reading and resetting are two steps, so this belongs on the thread that runs waitEvent; an
    // error added in between would be lost.
    m_pendingErrors = 0;
    const int fd = m_fd;
    if (fd < 0)
        return status;
    int count = 0;
    if (::ioctl(fd, FIONREAD, &count) == 0)
        status.inQue = uint(qMax(count, 0));
    if (::ioctl(fd, TIOCOUTQ, &count) == 0)
        status.outQue = uint(qMax(count, 0));
    termios tio {};
    int bits = 0;
    // CTS can hold output back only under hardware flow control. applyLineSettings turns that off,
    // so ctsHold keeps its default unless something else switches it on for the device.
    if (::tcgetattr(fd, &tio) == 0 && (tio.c_cflag & CRTSCTS) && readModemBits(&bits))
        status.ctsHold = status.outQue > 0 && !(bits & TIOCM_CTS);
    return status;
}

void PosixSerialBackend::pause(int ms)
{
    QMutexLocker lock(&m_pauseMutex);
    // Tested under the mutex that interrupt() holds while it sets the flag and wakes, so an
    // interrupt cannot slip in between this test and the wait.
    if (m_interrupted)
        return;
    m_pauseWake.wait(&m_pauseMutex, ulong(ms));
}

void PosixSerialBackend::interrupt()
{
    {
        QMutexLocker lock(&m_pauseMutex);
        m_interrupted = true;
        m_pauseWake.wakeAll();
    }
    // The byte stays in the pipe until read, so a thread that has tested the flag but not yet
    // entered poll still wakes. A failed write on a full pipe does no harm, since the bytes
    // already there wake it.
    if (m_wakePipe[1] >= 0) {
        const char wake = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wakePipe[1], &wake, 1);
    }
}
