#pragma once

#include "Object.h"

#include <QFile>

// Appends texts to one file, opening and closing it for every text, so each
// text is on disk as soon as it is handled and the file may be moved or
// removed between two texts.
class LogFileWriter : public Object
{
    Q_OBJECT
    Q_PROPERTY(QString logFile READ logFile WRITE setLogFile NOTIFY logFileChanged)

public:
    Q_INVOKABLE explicit LogFileWriter(QObject *parent = nullptr);

    QString logFile() const { return m_file.fileName(); }

signals:
    void logFileChanged(QString logFile);

public slots:
    void write(QString text);
    void setLogFile(QString logFile);

private:
    QFile m_file;
    // The failure message comes back through the message handler as a line
    // for this very writer; report a failure once until a write succeeds.
    bool m_failureReported = false;
    bool m_writing = false;
    QString m_backlog;
};
