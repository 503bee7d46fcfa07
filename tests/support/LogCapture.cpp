/*
 * Stores Qt's log messages for tests through a static message handler. The handler belongs to no
 * object, so it finds the capture to fill through a global pointer with its own mutex. A second
 * mutex in the capture guards its lines, because messages can come from several threads while a
 * test counts them.
 */
#include "LogCapture.h"

#include <QMutexLocker>

namespace {
LogCapture *active = nullptr;
QMutex activeMutex;
}

LogCapture::LogCapture()
{
    QMutexLocker lock(&activeMutex);
    m_outer = active;
    active = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    QMutexLocker lock(&activeMutex);
    // A handler installed meanwhile (the program's own, made while the
    // capture ran) stays: taking it away would cut the program's routing
    // of messages to its windows for the rest of the test.
    const QtMessageHandler current = qInstallMessageHandler(m_previous);
    // Qt tells the current handler only by replacing it, so the destructor swaps first and puts a
    // foreign handler back.
    if (current != &LogCapture::handler)
        qInstallMessageHandler(current);
    active = m_outer;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LogCapture *capture;
    {
        QMutexLocker lock(&activeMutex);
        capture = active;
    }
    if (!capture)
        return;
    {
        QMutexLocker lock(&capture->m_mutex);
        capture->m_lines.append({type, message, QByteArray(context.category)});
    }
    // Called with both locks released, so the previous handler may take its time without blocking
    // readers. Fatal messages are stored but not passed on.
    if (!capture->m_quiet && capture->m_previous && type != QtFatalMsg)
        capture->m_previous(type, context, message);
}

QList<LogCapture::Line> LogCapture::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

void LogCapture::clear()
{
    QMutexLocker lock(&m_mutex);
    m_lines.clear();
}

int LogCapture::count(QtMsgType type, const QString &fragment) const
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (const Line &line : m_lines) {
        if (line.type == type && line.text.contains(fragment))
            ++n;
    }
    return n;
}

int LogCapture::count(const QString &fragment) const
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (const Line &line : m_lines) {
        if (line.text.contains(fragment))
            ++n;
    }
    return n;
}

int LogCapture::count(const char *category, QtMsgType type, const QString &fragment) const
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (const Line &line : m_lines) {
        if (line.category == category && line.type == type && line.text.contains(fragment))
            ++n;
    }
    return n;
}

QString LogCapture::dump() const
{
    // Ordered by the values of QtMsgType, where QtInfoMsg is 4 and so comes after QtFatalMsg.
    static const char *names[] = {"DEBUG", "WARN ", "ERROR", "FATAL", "INFO "};
    QMutexLocker lock(&m_mutex);
    QString out;
    for (const Line &line : m_lines)
        out += QString::fromLatin1(names[qBound(0, int(line.type), 4)]) + '\t' + line.text + '\n';
    return out;
}
