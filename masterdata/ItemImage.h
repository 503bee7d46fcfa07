#pragma once

#include "Record.h"

#include <QDebug>

class File;

// The link of an item to the stored file of one of its pictures (table
// "item_image"); the link with the highest sort value is the item's picture.
class ItemImage : public Record
{
public:
    ItemImage();
    ~ItemImage() override;

    int itemId() const;
    void setItemId(int id);
    // The linked file's id; the link's own id when file_id is empty or 0.
    int fileId() const;
    void setFileId(int id);
    void setFile(const File *file);
    int sort() const;
    void setSort(int sort);

    File *file() const;
    QString path() const;
    // The file's name, else the item's name, else empty.
    QString name() const override;
};

QDebug operator<<(QDebug debug, const ItemImage *image);
