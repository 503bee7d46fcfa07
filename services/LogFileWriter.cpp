#include "LogFileWriter.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

LogFileWriter::LogFileWriter(QObject *parent)
    : Object(parent)
{
}

void LogFileWriter::setLogFile(QString logFile)
{
    if (logFile == m_file.fileName())
        return;
    m_file.setFileName(logFile);
    const QDir folder = QFileInfo(logFile).absoluteDir();
    if (!folder.exists())
        folder.mkpath(QStringLiteral("."));
    emit logFileChanged(logFile);
}

void LogFileWriter::write(QString text)
{
    // A message raised while the file is being opened (Qt's own warnings)
    // comes straight back here through the message handler; it waits for
    // the text being written instead of re-entering the same file.
    if (m_writing) {
        m_backlog += text;
        return;
    }
    m_writing = true;
    const bool opened = m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    if (!opened) {
        if (!m_failureReported) {
            m_failureReported = true;
            qCritical() << objectName() << "Unable to open log file" << m_file.errorString();
        }
        m_backlog.clear();
        m_writing = false;
        return;
    }
    {
        QTextStream stream(&m_file);
        stream << text;
        if (!m_backlog.isEmpty()) {
            stream << m_backlog;
            m_backlog.clear();
        }
        stream.flush();
    }
    m_file.close();
    m_failureReported = false;
    m_writing = false;
}
