/*
 * Shows what one card reader reports and lets a typed code stand in for a card. The constructor
 * settles which widget displays cards, and showCard relies on that choice for the life of the
 * form. setViewee resolves a name to a reader and setCardReader ties the signals in both
 * directions; from then on the reader drives the display.
 */
#include "CardReaderForm.h"
#include "ui_CardReaderForm.h"

#include "Card.h"
#include "CardReader.h"
#include "Object.h"
#include "TimeSource.h"

#include <QDebug>
#include <QInputDialog>
#include <QLabel>

CardReaderForm::CardReaderForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::CardReaderForm)
{
    ui->setupUi(this);
    ui->test->hide();
    // The card view belongs to access control, which builds above the
    // readers: it is made by class name when the program has it.
    const QMetaObject *form = Object::metaObjectOfClass(QStringLiteral("CardForm"));
    QObject *made = form ? form->newInstance(Q_ARG(QWidget *, ui->group)) : nullptr;
    // The cast yields null both when nothing was made and when the object is no widget; the second
    // case is why made is deleted below before the label takes over.
    m_cardView = qobject_cast<QWidget *>(made);
    m_cardFormClass = m_cardView != nullptr;
    if (!m_cardView) {
        delete made;
        auto *label = new QLabel(ui->group);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        m_cardView = label;
    }
    m_cardView->setObjectName(QStringLiteral("cardForm"));
    m_cardView->setMaximumSize(500, 200);
    ui->gridLayout->addWidget(m_cardView, 0, 0);
}

CardReaderForm::~CardReaderForm()
{
    delete ui;
}

void CardReaderForm::setViewee(QString viewee)
{
    // A name that is unknown or belongs to another class is logged and leaves the present
    // connections as they were.
    QObject *found = Object::findObject(viewee);
    if (!found) {
        qCritical() << objectName() << ": " << viewee << " nije pronadjen";
        return;
    }
    auto *reader = qobject_cast<CardReader *>(found);
    if (!reader) {
        qCritical() << objectName() << ": " << found->objectName() << " nije klase CardReader,";
        return;
    }
    setCardReader(reader);
}

void CardReaderForm::setCardReader(CardReader *r)
{
    if (!r)
        return;
    ui->group->setTitle(r->objectName());
    connect(r, &CardReader::inRangeChanged, this, &CardReaderForm::inRangeChanged);
    connect(r, &CardReader::cardIn, this, &CardReaderForm::cardIn);
    connect(r, &CardReader::cardOut, this, &CardReaderForm::cardOut);
    // A typed code enters through checkCode, the slot the readers themselves call for a presented
    // card.
    connect(this, &CardReaderForm::testCard, r, &CardReader::checkCode);
}

void CardReaderForm::cardIn(Card *card)
{
    showCard(card);
}

void CardReaderForm::cardOut(Card *card)
{
    showCard(card);
}

void CardReaderForm::showCard(Card *card)
{
    if (m_cardFormClass) {
        // The form's class is unknown here at compile time, so its slot is called by name. The
        // direct call finishes before showCard returns.
        QMetaObject::invokeMethod(m_cardView, "setCard", Qt::DirectConnection, Q_ARG(Card *, card));
        return;
    }
    // Sound only because the constructor puts a QLabel here whenever m_cardFormClass is false.
    auto *label = static_cast<QLabel *>(m_cardView);
    label->setText(card ? card->code() + QLatin1Char('\n') + card->name() : QString());
    // A card that has left stays on view, greyed out.
    label->setEnabled(card && card->present);
}

void CardReaderForm::inRangeChanged(int count)
{
    ui->time->setText(TimeSource::now().toString(QStringLiteral("HH:mm:ss")) + tr(", Broj kartica u polju: ")
                      + QString::number(count));
}

// setupUi connects this slot through its name, so renaming the widget or the slot breaks the link
// without a compile error.
void CardReaderForm::on_test_clicked()
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, tr("QInputDialog::testInput()"), tr("Tekst:"), QLineEdit::Normal,
                                               QString(), &ok);
    // Cancelling and confirming an empty text both end here without a signal.
    if (ok && !text.isEmpty())
        emit testCard(text);
}
