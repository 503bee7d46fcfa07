#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

// The image file types a workbook accepts, process-wide and fixed: each an
// extension, a type number and the routine that reads the picture's width
// and height from the file's header. A file's extension is compared
// exactly (case-sensitive) with the entries in order; a file is an image of
// the matching type only when its header reads and gives a size that is
// not zero in either direction.
namespace ImageFileTypes {

struct Entry
{
    const char *extension;
    int type;
    // False when the header does not read as this type.
    bool (*readSize)(const QByteArray &header, QSize *size);
};

// The table in order, ending with the entry of extension "" and type 0.
const Entry *table();
// The entry whose extension ends the file name; null when none does.
const Entry *find(const QString &fileName);
// The type number of the image file at path, and its size; 0 when the
// extension is unknown, the file cannot be read or its header gives no
// size.
int probe(const QString &path, QSize *size = nullptr);

// The size readers, one per kind of header.
bool gifSize(const QByteArray &header, QSize *size);
bool jpegSize(const QByteArray &header, QSize *size);
bool pngSize(const QByteArray &header, QSize *size);
bool tiffSize(const QByteArray &header, QSize *size);

} // namespace ImageFileTypes
