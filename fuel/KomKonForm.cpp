/*
 * Paints the controller's masks on a row of labels and can make a test order from the first
 * logger's nozzle. updateUI() has no timer of its own: the owner calls it repeatedly, and it takes
 * the names from the shared logger list and the colours from the controller. Until setController()
 * is called, only the names are filled in.
 */
#include "KomKonForm.h"

#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "FuelNozzle.h"
#include "Item.h"
#include "ItemModel.h"
#include "KomKon.h"
#include "OrderDocumentModel.h"
#include "PosCore.h"
#include "T_Loger.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

KomKonForm::KomKonForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("KomKonForm"));
    resize(436, 35);
    setWindowTitle(QStringLiteral("Form"));
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    for (int i = 0; i < groups; ++i) {
        auto *label = new QLabel(QStringLiteral("."), this);
        label->setObjectName(QStringLiteral("label_%1").arg(i));
        // Without this the label would not fill itself with the background brush that updateUI()
        // puts in its palette.
        label->setAutoFillBackground(true);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        layout->addWidget(label);
        labels[i] = label;
    }
    debugButton = new QToolButton(this);
    debugButton->setObjectName(QStringLiteral("debug"));
    debugButton->setText(QStringLiteral("..."));
    layout->addWidget(debugButton);
    // on_debug_clicked is connected through the button's object name "debug", so the name must be
    // set before this call and must match the slot.
    QMetaObject::connectSlotsByName(this);
    debugButton->hide();
}

KomKonForm::KomKonForm()
    : KomKonForm(nullptr)
{
}

void KomKonForm::setController(KomKon *c)
{
    controller = c;
}

void KomKonForm::updateUI()
{
    // Address 0x35 writes its name to label 3. Loggers of one group share a label, and the last in
    // the list gives the name; groups from 8 up have no label.
    for (const T_Loger *logger : qAsConst(T_Loger::loggers)) {
        if (logger->state == T_Loger::Unconfigured)
            return;
        const int group = logger->address >> 4;
        if (group < groups)
            labels[group]->setText(logger->name);
    }
    if (!controller)
        return;
    // With polled 0x05, answered 0x01 and lastPolled 0x04, label 0 is green with black text, label
    // 2 is red with white text and the others are gray.
    for (int i = 0; i < groups; ++i) {
        const quint8 bit = quint8(1 << i);
        QColor background(160, 160, 164);
        if (controller->polled & bit)
            background = (controller->answered & bit) ? QColor(0, 255, 0) : QColor(255, 0, 0);
        const QColor text = (controller->lastPolled & bit) ? Qt::white : Qt::black;
        QPalette palette = labels[i]->palette();
        palette.setBrush(QPalette::All, labels[i]->backgroundRole(), QBrush(background, Qt::SolidPattern));
        palette.setBrush(QPalette::All, labels[i]->foregroundRole(), QBrush(text, Qt::SolidPattern));
        labels[i]->setPalette(palette);
    }
}

void KomKonForm::on_debug_clicked()
{
    if (T_Loger::loggers.isEmpty())
        return;
    const FuelNozzle *nozzle = T_Loger::loggers.first()->nozzles[0];
    // A nozzle slot may be empty, and the tank's item must be known to the item model before a
    // line is made of it.
    if (!nozzle || !ItemModel::instance()->rowsById.contains(nozzle->itemId))
        return;
    PosCore *core = PosCore::instance();
    if (!core || !core->orders())
        return;

    auto *line = new DocumentItem;
    line->setItemId(nozzle->itemId);
    line->setQuantity(1.234);
    auto *document = new Document(nullptr);
    document->init();
    const Record *item = line->item();
    document->setDescription(nozzle->name + QStringLiteral(" (test) ") + (item ? item->name() : QString()));
    document->setStatus(QStringLiteral("open"));
    document->setTypeId(11);
    // The order is saved while still "open" so that its id can be given to the line. The second
    // save below stores it as "ok", with its number.
    document->dbSave();
    line->setDocumentId(document->id());
    document->documentItemModel()->addRow(line);
    document->documentItemModel()->setDocumentId(document->id());
    document->setStatus(QStringLiteral("ok"));
    document->generateNumber();
    // A test order that did not reach the database is not offered for sale.
    if (!document->dbSave()) {
        qCritical() << "Test narudzba nije sacuvana" << document->lastError();
        delete document;
        return;
    }
    core->orders()->addRow(document);
}
