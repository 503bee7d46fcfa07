#include "ItemImage.h"

#include "File.h"
#include "FileModel.h"
#include "ItemModel.h"

namespace {

void setOrNull(Record *row, const QString &column, int value)
{
    row->setValue(column, value != 0 ? QVariant(value) : QVariant());
}

} // namespace

ItemImage::ItemImage()
{
    m_tableName = QStringLiteral("item_image");
}

ItemImage::~ItemImage() = default;

int ItemImage::itemId() const { return value(QStringLiteral("item_id")).toInt(); }
void ItemImage::setItemId(int id) { setOrNull(this, QStringLiteral("item_id"), id); }
int ItemImage::sort() const { return value(QStringLiteral("sort")).toInt(); }
void ItemImage::setSort(int sort) { setOrNull(this, QStringLiteral("sort"), sort); }
void ItemImage::setFileId(int id) { setOrNull(this, QStringLiteral("file_id"), id); }

// Links stored before file_id was filled carry their picture under their own
// id (link 7, file 7), so an empty file_id falls back to the link's id.
int ItemImage::fileId() const
{
    const int id = value(QStringLiteral("file_id")).toInt();
    return id != 0 ? id : this->id();
}

void ItemImage::setFile(const File *file)
{
    setFileId(file ? file->id() : 0);
}

File *ItemImage::file() const
{
    const int id = fileId();
    if (id == 0)
        return nullptr;
    return static_cast<File *>(FileModel::instance()->rowsById.value(id));
}

QString ItemImage::path() const
{
    // Where the picture was written, below the folder of the server's files.
    const File *stored = file();
    return stored ? stored->localPath() : QString();
}

QString ItemImage::name() const
{
    if (const File *stored = file())
        return stored->name();
    if (const Record *item = ItemModel::instance()->rowsById.value(itemId()))
        return item->name();
    return QString();
}

QDebug operator<<(QDebug debug, const ItemImage *image)
{
    QDebugStateSaver saver(debug);
    if (!image)
        return debug << "ItemImage: nullptr";
    debug << "ItemImage: " << image->id() << " - " << image->itemId() << " - " << image->fileId();
    return debug;
}
