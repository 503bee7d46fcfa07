#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QtGlobal>

// Collects the Qt log lines written while it lives, so tests can assert on
// them. Lines still reach the previous handler.
class LogCapture
{
public:
    struct Line {
        QtMsgType type;
        QString text;
        QByteArray category;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QList<Line> lines() const;
    void clear();
    // Lines of that type whose text contains the fragment.
    int count(QtMsgType type, const QString &fragment) const;
    int count(const QString &fragment) const;
    // Lines of that type and logging category whose text contains the fragment.
    int count(const char *category, QtMsgType type, const QString &fragment) const;
    bool contains(QtMsgType type, const QString &fragment) const { return count(type, fragment) > 0; }
    bool contains(const QString &fragment) const { return count(fragment) > 0; }
    QString dump() const;
    // Silence the previous handler while capturing (noisy tests).
    void setQuiet(bool quiet) { m_quiet = quiet; }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    mutable QMutex m_mutex;
    QList<Line> m_lines;
    QtMessageHandler m_previous = nullptr;
    LogCapture *m_outer = nullptr;
    bool m_quiet = false;
};
