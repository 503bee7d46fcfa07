#pragma once

#include "Record.h"

#include <QByteArray>
#include <QDebug>

// A file the central server distributes (table "file"): its content lives
// in the row and is written on demand below the folder kept for the
// server's files ("data/files/"), at the row's path there. The row keeps
// the path as the server wrote it; the program's own files under the data
// folder (database, settings, journals, certificate) are out of its reach.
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
    // Writes the content to where the path lands (localPathOf) and saves
    // the row with the path. The path must lie in the data folder below the
    // working directory ("data/..."): rows come from the server, and must
    // not write anywhere else.
    bool saveAs(const QString &path);

    // The folder of the server's files, relative to the working directory.
    static QString serverFolder();
    // Where the row's content lives on disk, relative to the working
    // directory (what pictures and the certificate setting point at).
    QString localPath() const;
    // A server path "data/x" lands at "data/files/x"; empty (with the
    // reason in *error) for a path that confinedPath refuses.
    static QString localPathOf(const QString &path, QString *error = nullptr);

    // Where a relative path inside the data folder lands; empty (with the
    // reason in *error) for an absolute path, a ".." or a path outside it.
    static QString confinedPath(const QString &path, QString *error = nullptr);
};

QDebug operator<<(QDebug debug, const File *file);
