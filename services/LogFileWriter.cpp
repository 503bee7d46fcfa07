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
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        if (m_failureReported)
            return;
        m_failureReported = true;
        qCritical() << objectName() << "Unable to open log file" << m_file.errorString();
        return;
    }
    {
        QTextStream stream(&m_file);
        stream << text;
        stream.flush();
    }
    m_file.close();
    m_failureReported = false;
}
