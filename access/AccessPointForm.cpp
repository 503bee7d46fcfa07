/*
 * Shows the latest decision of one access point. Both constructors run build, which creates the
 * labels that the other methods write to without checking them. setViewee looks the checkpoint up
 * by its object id and connects its signals; after that a granted or denied signal goes through
 * showDecision, which stamps the time and swaps the action picture. accessRequest fills in the
 * name on the card and puts the search picture back.
 */
#include "AccessPointForm.h"

#include "AccessPoint.h"
#include "Card.h"
#include "Object.h"
#include "SubjectModel.h"
#include "TimeSource.h"

#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AccessPointForm::AccessPointForm(QWidget *parent)
    : QWidget(parent)
{
    build();
}

AccessPointForm::AccessPointForm()
    : QWidget(nullptr)
{
    build();
}

void AccessPointForm::build()
{
    setObjectName(QStringLiteral("AccessPointForm"));
    resize(282, 86);
    setWindowTitle(QStringLiteral("Access Control"));
    m_layout = new QVBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("verticalLayout_2"));
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // This title and the subject text below are placeholders that stay until setViewee succeeds.
    m_group = new QGroupBox(tr("Form is not configured!"), this);
    m_group->setObjectName(QStringLiteral("group"));
    QFont font = m_group->font();
    font.setWeight(QFont::Normal);
    m_group->setFont(font);
    m_layout->addWidget(m_group);
    auto *row = new QHBoxLayout(m_group);
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    // Fixed size plus scaled contents stretch an image of another size to 32 by 32, so swapping
    // the action picture later does not move the texts.
    const auto picture = [this](const char *name, const char *file) {
        auto *label = new QLabel(m_group);
        label->setObjectName(QString::fromLatin1(name));
        label->setFixedSize(32, 32);
        label->setScaledContents(true);
        label->setPixmap(QPixmap(QString::fromLatin1(file)));
        return label;
    };
    m_icon = picture("icon", ":/RES/Lock.png");
    m_action = picture("action", ":/RES/Search.png");
    row->addWidget(m_icon);
    row->addWidget(m_action);
    auto *texts = new QVBoxLayout;
    texts->setObjectName(QStringLiteral("verticalLayout"));
    m_time = new QLabel(m_group);
    m_time->setObjectName(QStringLiteral("time"));
    m_subject = new QLabel(tr("Object is not asigned"), m_group);
    m_subject->setObjectName(QStringLiteral("subject"));
    texts->addWidget(m_time);
    texts->addWidget(m_subject);
    row->addLayout(texts);
}

// A failed lookup or cast is logged and leaves title, texts and connections as they were.
void AccessPointForm::setViewee(QString viewee)
{
    QObject *found = Object::findObject(viewee);
    if (!found) {
        qCritical().noquote() << tr("%1: object id = %2 not found").arg(objectName(), viewee);
        return;
    }
    auto *checkpoint = qobject_cast<AccessPoint *>(found);
    if (!checkpoint) {
        qCritical().noquote() << tr("%1: object of class %2 doesn't extend %3")
                                     .arg(objectName(), QString::fromLatin1(found->metaObject()->className()),
                                          QStringLiteral("AccessPoint"));
        return;
    }
    m_subject->clear();
    // value() gives null for an id without a row, and the title then falls back to the
    // checkpoint's object name.
    const Record *subject = SubjectModel::instance()->rowsById.value(checkpoint->checkpointId());
    m_group->setTitle(subject ? subject->name() : checkpoint->objectName());
    connect(checkpoint, &AccessPoint::accessGranted, this, &AccessPointForm::accessGranted);
    connect(checkpoint, &AccessPoint::accessDenied, this, &AccessPointForm::accessDenied);
}

void AccessPointForm::showDecision(const QString &icon)
{
    m_time->setText(TimeSource::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    m_action->setPixmap(QPixmap(icon));
}

void AccessPointForm::accessGranted()
{
    showDecision(QStringLiteral("://RES/Apply.png"));
}

void AccessPointForm::accessDenied()
{
    showDecision(QStringLiteral("://RES/Cancel.png"));
}

// The card must not be null. One without a subject blanks the name, while the time of the previous
// decision stays.
void AccessPointForm::accessRequest(Card *c)
{
    m_subject->setText(c->subject() ? c->subjectName() : QString());
    m_action->setPixmap(QPixmap(QStringLiteral("://RES/Search.png")));
}

// The layout takes the widget over and stacks it under the earlier ones in call order; row and
// column are only logged.
void AccessPointForm::add(QString path, int row, int column)
{
    qDebug() << objectName() << "Dodavanje forme" << path << row << column;
    QObject *found = Object::findObject(path);
    if (!found) {
        qCritical() << objectName() << "Dodavanje forme 0" << row << column;
        return;
    }
    auto *widget = qobject_cast<QWidget *>(found);
    if (!widget) {
        qCritical() << path << "Ne nasledjuje QWidget";
        return;
    }
    m_layout->addWidget(widget);
}
