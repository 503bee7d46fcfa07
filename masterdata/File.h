#pragma once

#include "Record.h"

#include <QByteArray>
#include <QDebug>

// A file the central server distributes (table "file"): its content lives
// in the row and is written to its path under the data folder on demand.
class File : public Record
{
public:
    File();
    ~File() override;

    QByteArray data() const;
    void setData(const QByteArray &data);
    QString mime() const;
    void setMime(const QString &mime);
    QString path() const;
    void setPath(const QString &path);
    int size() const;
    void setSize(int size);
    int updated() const;
    void setUpdated(int updated);

    bool save();
    // Writes the content to the path and saves the row. The path must lie
    // in the data folder below the working directory ("data/..."): rows
    // come from the server, and must not write anywhere else.
    bool saveAs(const QString &path);

    // Where a relative path inside the data folder lands; empty (with the
    // reason in *error) for an absolute path, a ".." or a path outside it.
    static QString confinedPath(const QString &path, QString *error = nullptr);
};

QDebug operator<<(QDebug debug, const File *file);
