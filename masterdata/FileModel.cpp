/*
 * Caches the file rows through the shared model base and merges JSON arrays into them, while
 * showing nothing to views.
 */
#include "FileModel.h"

FileModel::FileModel(QObject *parent)
    : CachedModel<File>(parent)
{
    setObjectName(QStringLiteral("FileModel"));
}

FileModel::~FileModel() = default;

FileModel *FileModel::instance()
{
    return shared<FileModel>();
}

void FileModel::load()
{
    loadRows(QStringLiteral("SELECT * FROM file"), "Učitavanje fajlova... ", "Greska ucitavanja fajlova iz baze",
             TextWithCount);
}

void FileModel::loadJson(const QJsonArray &array, bool replace)
{
    mergeArray(array, replace);
}

int FileModel::columnCount(const QModelIndex &) const
{
    // With no columns a view has no cell to ask for, so data() and headerData() can answer with an
    // empty value.
    return 0;
}

QVariant FileModel::data(const QModelIndex &, int) const
{
    return QVariant();
}

QVariant FileModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}
