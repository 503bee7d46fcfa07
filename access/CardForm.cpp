/*
 * Lays out the card's labels and buttons in a framed grid and fills them from whatever card
 * setCard is given. Nothing here listens to the card, so a change to it shows only after another
 * setCard, which is what the edit button's handler does once the dialog closes. That handler also
 * decides the fate of the edits: they stay if the dialog was accepted and are discarded otherwise.
 */
#include "CardForm.h"

#include "Card.h"
#include "CardEditForm.h"

#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// For example 5 March 2024, 9:07 becomes "05. March. 2024 09:07".
const char *const validityFormat = "dd. MMMM. yyyy HH:mm";
}

CardForm::CardForm(QWidget *parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CardForm"));
    resize(312, 153);
    setFont(QFont(QStringLiteral("Ubuntu Mono")));
    setWindowIcon(QIcon(QStringLiteral(":/RES/id_card.png")));
    setWindowTitle(tr("Form"));

    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("frame"));
    // A style without a selector also applies to the child widgets. That is why caption, field and
    // button each set "border:none;": otherwise every label would draw a border of its own.
    m_frame->setStyleSheet(QStringLiteral("border: 1px solid lightgray;\nborder-radius: 20px;"));
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(m_frame);
    auto *inner = new QVBoxLayout(m_frame);
    inner->setObjectName(QStringLiteral("verticalLayout_2"));
    inner->setSpacing(1);
    inner->setContentsMargins(5, 5, 5, 5);
    m_grid = new QGridLayout;
    m_grid->setObjectName(QStringLiteral("gridLayout"));
    m_grid->setHorizontalSpacing(5);
    m_grid->setVerticalSpacing(4);
    // Gives the spare width to the values, so the captions take only what they need.
    m_grid->setColumnStretch(1, 10);
    inner->addLayout(m_grid, 100);

    m_grid->addWidget(caption("validTo_5", tr("   Izdavalac:")), 0, 0);
    m_vendorName = field("vendorName", false);
    m_grid->addWidget(m_vendorName, 0, 1);

    auto *codeRow = new QHBoxLayout;
    codeRow->setObjectName(QStringLiteral("horizontalLayout"));
    codeRow->setSpacing(2);
    codeRow->setContentsMargins(2, 2, 2, 2);
    m_type = button("type", QString(), ":/RES/barcode.png");
    m_code = field("code", false);
    QFont codeFont = m_code->font();
    codeFont.setPointSize(12);
    m_code->setFont(codeFont);
    m_code->setAlignment(Qt::AlignCenter);
    m_code->setWordWrap(true);
    m_pin = button("pin", QStringLiteral("..."), ":/RES/Lock.png");
    m_edit = button("edit", QStringLiteral("..."), ":/RES/Edit.png");
    codeRow->addWidget(m_type);
    codeRow->addWidget(m_code, 100);
    codeRow->addWidget(m_pin);
    codeRow->addWidget(m_edit);
    m_grid->addLayout(codeRow, 2, 0, 1, 2);

    m_grid->addWidget(caption("validTo_4", tr("Vlasnik:")), 3, 0);
    m_subjectName = field("subjectName", true);
    m_grid->addWidget(m_subjectName, 3, 1);
    m_grid->addWidget(caption("validTo_3", tr("Naziv:")), 5, 0);
    m_name = field("name", true);
    m_grid->addWidget(m_name, 5, 1);
    m_grid->addWidget(caption("validTo_2", tr("Vazi do:")), 8, 0);
    m_validTo = field("validTo", false);
    m_grid->addWidget(m_validTo, 8, 1);

    connect(m_edit, &QToolButton::clicked, this, &CardForm::on_edit_clicked);
    // Touches the labels, the buttons and the grid, so it can run only after all of them have been
    // made.
    setCard(nullptr);
    m_pin->hide();
}

CardForm::~CardForm() = default;

QLabel *CardForm::caption(const char *name, const QString &text)
{
    auto *label = new QLabel(text, m_frame);
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(QStringLiteral("border:none;"));
    // Captions stay greyed for good; setCard switches only the value widgets.
    label->setEnabled(false);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLabel *CardForm::field(const char *name, bool bold)
{
    auto *label = new QLabel(m_frame);
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(QStringLiteral("border:none;"));
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

QToolButton *CardForm::button(const char *name, const QString &text, const char *icon)
{
    auto *tool = new QToolButton(m_frame);
    tool->setObjectName(QString::fromLatin1(name));
    tool->setStyleSheet(QStringLiteral("border:none;"));
    tool->setText(text);
    tool->setIcon(QIcon(QString::fromLatin1(icon)));
    tool->setIconSize(QSize(48, 48));
    return tool;
}

// The pointer is kept as it is, so a card must be taken off with setCard(nullptr) before it is
// deleted. Passing the same card again refreshes the display.
void CardForm::setCard(Card *c)
{
    m_card = c;
    const QString format = QString::fromLatin1(validityFormat);
    if (c) {
        m_code->setText(c->code());
        m_name->setText(c->name());
        // A missing holder and a holder with an empty name both end up as "?", and the issuer is
        // treated the same way.
        const QString holder = c->subject() ? c->subjectName() : QString();
        const QString issuer = c->vendor() ? c->vendorName() : QString();
        m_subjectName->setText(holder.isEmpty() ? QStringLiteral("?") : holder);
        m_vendorName->setText(issuer.isEmpty() ? QStringLiteral("?") : issuer);
        m_validTo->setText(c->validUntil().isNull() ? QString() : c->validUntil().toString(format));
        // The start of validity has no label of its own and appears only as the tooltip of the end
        // date.
        m_validTo->setToolTip(c->validFrom().isNull() ? QString() : c->validFrom().toString(format));
        // The PIN itself is never shown: the button only says there is one.
        m_pin->setEnabled(!c->pin().isEmpty());
        m_type->setIcon(QIcon(c->type() == QLatin1String("barcode") ? QStringLiteral(":/RES/barcode.png")
                                                                     : QStringLiteral(":/RES/id_card.png")));
        m_edit->setEnabled(true);
    } else {
        for (QLabel *label : {m_code, m_name, m_subjectName, m_vendorName, m_validTo})
            label->clear();
        // Clearing a label leaves its tooltip, so the previous card's start date would remain.
        m_validTo->setToolTip(QString());
        m_edit->setEnabled(false);
        m_pin->setEnabled(false);
    }
    const bool active = c && c->present;
    // Disabling a layout does not grey the widgets in it, so they are switched one by one below.
    // m_edit is not among them: a card that has left the reader can still be edited.
    m_grid->setEnabled(active);
    for (QWidget *widget : std::initializer_list<QWidget *>{m_type, m_code, m_name, m_vendorName, m_subjectName, m_validTo})
        widget->setEnabled(active);
}

void CardForm::on_edit_clicked()
{
    if (!m_card) {
        qCritical() << objectName() << "Kartica nije pronadjena";
        return;
    }
    // exec() below runs its own event loop, in which setCard may put another card here. The local
    // pointer keeps the result with the card that was opened for editing.
    Card *edited = m_card;
    auto *form = new CardEditForm;
    form->setWindowTitle(tr("Izmjena podataka o kartici"));
    form->setCard(edited);
    form->adjustSize();
    if (form->exec() == QDialog::Accepted) {
        qInfo() << objectName() << "Korisnik izmijenio podatke o kartici";
    } else {
        // Closing the window counts as a refusal too. Fields may already have written into the
        // card without a save, so those values have to be taken back.
        edited->discardChanges();
        qWarning() << objectName() << "Korisnik odustao od izmjene kartice";
    }
    delete form;
    // If card B replaced card A during the edit, B is on display and must not be overwritten by A.
    if (m_card == edited)
        setCard(edited);
}
