/*
 * Drives a dialog that edits one GraphicsItem at a time. setGraphicsItem() copies the item's
 * values into the widgets, showImage() remembers the picture and previews it, and fill() writes
 * everything back. The item stays unchanged until the caller runs fill(), so a caller can drop the
 * edits by not calling it.
 */
#include "GraphicsItemForm.h"

#include "GraphicsItem.h"
#include "ui_GraphicsItemForm.h"

#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QIntValidator>
#include <QPushButton>

GraphicsItemForm::GraphicsItemForm(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::GraphicsItemForm)
{
    ui->setupUi(this);
    ui->shape->addItem(tr("pravougaonik"));
    ui->shape->addItem(tr("elipsa"));
    // An empty field still passes the Ok button, and fill() turns it into 50.
    ui->w->setValidator(new QIntValidator(0, 9999, this));
    ui->h->setValidator(new QIntValidator(0, 9999, this));
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Potvrdi"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Izadji"));
    setFixedSize(270, 220);
    move(QCursor::pos());
}

GraphicsItemForm::~GraphicsItemForm()
{
    delete ui;
}

void GraphicsItemForm::showImage(const QString &path)
{
    m_imagePath = path;
    ui->imgButton->setText(QString());
    // border-image stretches the picture to the button's size.
    ui->imgButton->setStyleSheet(QStringLiteral("border-image:url(") + path + QStringLiteral(");"));
}

void GraphicsItemForm::setGraphicsItem(GraphicsItem *gi)
{
    // Stored even when null, so that fill() returns early; the QPointer also turns null if the
    // item is destroyed meanwhile.
    m_item = gi;
    if (!gi) {
        qCritical() << objectName() << "Nije postavljen GraphicsItem";
        return;
    }
    ui->name->setText(gi->objectName());
    if (gi->itemShape() == QLatin1String("rectangle"))
        ui->shape->setCurrentIndex(0);
    else if (gi->itemShape() == QLatin1String("elipse"))
        ui->shape->setCurrentIndex(1);
    ui->w->setText(QString::number(gi->width()));
    ui->h->setText(QString::number(gi->height()));
    if (gi->image().size() > 2)
        showImage(gi->image());
}

GraphicsItem *GraphicsItemForm::graphicsItem()
{
    return m_item;
}

void GraphicsItemForm::on_imgButton_clicked()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Otvori sliku"),
                                                      QDir::currentPath() + QStringLiteral("/data/selector/"),
                                                      tr("Image Files (*.png *.jpg *.bmp)"));
    if (!path.isEmpty())
        showImage(path);
}

void GraphicsItemForm::fill()
{
    if (!m_item)
        return;
    m_item->setWidth(ui->w->text().toInt());
    m_item->setHeight(ui->h->text().toInt());
    // toInt() gives 0 for empty text, which 50 replaces here; a typed 0 is kept.
    if (ui->w->text().isEmpty())
        m_item->setWidth(50);
    if (ui->h->text().isEmpty())
        m_item->setHeight(50);
    // Compares with the same translated string the constructor added, while the item stores a
    // language-independent word that setGraphicsItem() maps back to an index.
    m_item->setItemShape(ui->shape->currentText() == tr("pravougaonik") ? QStringLiteral("rectangle")
                                                                        : QStringLiteral("elipse"));
    m_item->setObjectName(ui->name->text());
    m_item->setText(ui->name->text());
    // The path is kept as chosen, not parsed back out of the style sheet,
    // so names with "(" survive.
    if (!m_imagePath.isEmpty()) {
        m_item->deletePicture();
        m_item->setImage(m_imagePath);
    }
    m_item->update();
}
