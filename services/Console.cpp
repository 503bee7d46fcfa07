#include "Console.h"

#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {
// A line longer than this is dropped rather than held without end.
constexpr int maxLineLength = 64 * 1024;
}

Console::Console(QObject *parent)
    : Object(parent)
{
    start();
}

Console::Console()
    : Object(nullptr)
{
    start();
}

Console::~Console()
{
    delete m_notifier;
}

void Console::start()
{
    qDebug() << "Console started:";
    m_notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read);
    connect(m_notifier, &QSocketNotifier::activated, this, &Console::readCommand);
}

void Console::readCommand()
{
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0) {
        // End of input: an unfinished last line is not answered. Reading
        // stops here, so the goodbye is said only once.
        m_notifier->setEnabled(false);
        m_pending.clear();
        sayGoodbye();
        return;
    }
    m_pending.append(buffer, int(n));
    int newline;
    while ((newline = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(newline);
        m_pending.remove(0, newline + 1);
        if (m_discarding)
            m_discarding = false; // the tail of a dropped line
        else
            answer(line);
    }
    if (m_pending.size() > maxLineLength) {
        if (!m_discarding)
            qWarning() << objectName() << "Console: line too long, dropped";
        m_pending.clear();
        m_discarding = true;
    }
}

void Console::answer(const QByteArray &line)
{
    if (line == "quit") {
        sayGoodbye();
        return;
    }
    std::fputs("Echo: ", stdout);
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputs("\n> ", stdout);
    std::fflush(stdout);
}

void Console::sayGoodbye()
{
    std::fputs("Good bye!\n", stdout);
    std::fflush(stdout);
    emit quit();
}
