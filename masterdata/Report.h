#pragma once

#include "Record.h"

#include <QObject>

// A report template the installation offers (table "report"): its ".lrxml"
// file ships in the resources under `path` and is copied below the working
// directory, where an installation may change it.
class Report : public QObject, public Record
{
    Q_OBJECT
    Q_INTERFACES(Record)

public:
    explicit Report(QObject *parent = nullptr);
    ~Report() override;

    QString path() const;
    void setPath(const QString &path);

    // Previews one document (report variable "id") with this template.
    bool preview(int documentId);

    // The folder (up to and including the last "/") and the file name.
    static void splitPath(const QString &path, QString *folder, QString *fileName);

public slots:
    // Puts the shipped template back in place of the disk copy.
    void deploy();
};
