/*
 * Carries SIGTERM and SIGINT from signal context into the Qt event loop through a local socket
 * pair. The handler writes the signal number as one byte to one end; a QSocketNotifier on the
 * other end wakes onReadable(), which drains the bytes, sets the requested flag and calls quit().
 * The descriptors are shared by the whole process, so only one QuitOnSignal may exist at a time.
 */
#include "QuitOnSignal.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// File-level because a signal handler receives nothing but the signal number. End 0 is written by
// the handler, end 1 is read by the notifier, and -1 marks an end that is not open.
int pipeEnds[2] = {-1, -1};

// Only async-signal-safe calls in here.
void onSignal(int number)
{
    // write() may change errno. The handler can interrupt code between a failed call and its look
    // at errno, so the old value is put back before returning.
    const int saved = errno;
    const char byte = char(number);
    if (::write(pipeEnds[0], &byte, 1) < 0) {
        // A full pipe already holds a quit request.
    }
    errno = saved;
}

} // namespace

QuitOnSignal::QuitOnSignal(QObject *parent)
    : QObject(parent)
{
    // On failure m_notifier stays null and the handlers are not installed, so both signals keep
    // the action they had; the destructor takes the null as nothing to undo.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pipeEnds) != 0) {
        qWarning() << "Signali SIGTERM i SIGINT nece zavrsiti program uredno: socketpair" << errno;
        return;
    }
    // FD_CLOEXEC keeps both ends out of programs started by exec. O_NONBLOCK matters on both
    // sides: the handler must not hang on a full buffer, and the read loop in onReadable() ends
    // only because an empty socket returns -1 instead of waiting.
    for (int end : pipeEnds) {
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    m_notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitOnSignal::onReadable);

    // Installed last, when the pair is open and watched, so the handler never runs before it has a
    // descriptor to write to.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Lets system calls that support restarting resume after the handler instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

QuitOnSignal::~QuitOnSignal()
{
    if (!m_notifier)
        return;
    // The default action comes back before the descriptors are closed; in the other order a signal
    // in between would make the handler write to a closed or reused descriptor. From here on a
    // SIGTERM ends the process at once.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    delete m_notifier;
    for (int &end : pipeEnds) {
        ::close(end);
        end = -1;
    }
}

void QuitOnSignal::onReadable()
{
    char byte = 0;
    // Takes all waiting bytes in one go: after SIGTERM (15) and SIGINT (2) the loop logs 15 and 2,
    // the third read finds nothing, and quit() is called once.
    while (::read(pipeEnds[1], &byte, 1) == 1) {
        qWarning() << "Primljen signal" << int(byte) << "- program se zavrsava";
        m_requested = true;
    }
    // quit() has no effect while no event loop is running, which is why m_requested is set as well
    // and outlasts this call.
    QCoreApplication::quit();
}
