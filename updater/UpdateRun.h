#pragma once

#include "UpdateFiles.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

class Job;
class Updater;
class WebReader;

// One update check: posts the device description to the updater's `url`,
// and when the answer names work and the user agrees, fetches the files,
// applies the database patches and method calls, installs the fetched files
// with backups and offers to restart.
class UpdateRun
{
public:
    explicit UpdateRun(Updater *updater);
    ~UpdateRun();
    UpdateRun(const UpdateRun &) = delete;
    UpdateRun &operator=(const UpdateRun &) = delete;

    void run();

    // The form body of the request: the description under "data".
    static QByteArray requestBody(const QJsonObject &description);

private:
    enum Answer { Refused, Accepted };
    Answer ask(const QString &name, const QString &title, const QString &text, const QString &rejectText,
               const QString &rejectIcon, const QString &acceptText, const QString &acceptIcon);

    void handleItem(const QJsonObject &item, const QString &answerVersion);
    void handleFile(const QJsonObject &item);
    void installDownloads();
    void countFailure() { ++m_failures; }

    Updater *m_updater;
    UpdateFiles m_files;
    WebReader *m_reader = nullptr;
    Job *m_job = nullptr;
    Job *m_itemsJob = nullptr;
    int m_failures = 0;
    // The fetched files by their path in the installation, installed in this order.
    QMap<QString, QString> m_downloads;
};
