/*
 * Declares an item model that owns a tree of JsonTreeItem nodes and serves it to Qt views through
 * the QAbstractItemModel overrides. Loading replaces the whole tree, and toJsonDocument reads it
 * back with the edits made since.
 */
#pragma once

#include <QAbstractItemModel>
#include <QJsonDocument>
#include <QStringList>

class JsonTreeItem;
class QIODevice;

// A JSON document as an editable tree of keys and values. Scalars are
// edited as text and are written back as JSON text.
class QJsonModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit QJsonModel(QObject *parent = nullptr);
    QJsonModel(const QString &fileName, QObject *parent = nullptr);
    QJsonModel(QIODevice *device, QObject *parent = nullptr);
    QJsonModel(const QByteArray &json, QObject *parent = nullptr);
    ~QJsonModel() override;

    bool loadFile(const QString &fileName);
    // Reads from the device's current position to its end, and neither opens nor closes it. A null
    // device gives false.
    bool loadDevice(QIODevice *device);
    bool loadJson(const QByteArray &json);
    QJsonDocument toJsonDocument() const;

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    // Callers test isValid() first and take m_root in place of an invalid index.
    JsonTreeItem *itemOf(const QModelIndex &index) const;

    // Owned: set in the constructor, replaced by a successful loadJson and deleted in the
    // destructor.
    JsonTreeItem *m_root;
    QStringList m_headers;
};
