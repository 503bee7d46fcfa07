/*
 * Translates between the current row and the id in its column 0, with 0 standing for no choice.
 * currentIdChanged is emitted by notifyCurrentId() alone, not by setCurrentId().
 */
#include "ModelComboBox.h"

#include <QDebug>

ModelComboBox::ModelComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

int ModelComboBox::currentId() const
{
    QAbstractItemModel *m = model();
    if (!m || currentIndex() < 0)
        return 0;
    return m->index(currentIndex(), 0, rootModelIndex()).data(Qt::DisplayRole).toInt();
}

void ModelComboBox::setCurrentId(int currentId)
{
    if (currentId == 0) {
        setCurrentIndex(-1);
        qDebug() << "ERROR setcurrentId " << 0;
        return;
    }
    QAbstractItemModel *m = model();
    if (!m)
        return;
    // -1 asks for all hits, so an id found twice is seen below and leaves the box without a
    // choice, just like an id not found.
    const QModelIndexList hits = m->match(m->index(0, 0, rootModelIndex()), Qt::EditRole, currentId, -1,
                                          Qt::MatchExactly);
    if (hits.size() == 1) {
        setCurrentIndex(hits.first().row());
        qDebug() << "setcurrentId " << currentId;
        return;
    }
    setCurrentIndex(-1);
    qDebug() << "ERROR setcurrentId " << currentId << "FOUND" << hits.size();
}

void ModelComboBox::notifyCurrentId()
{
    emit currentIdChanged(currentId());
}
