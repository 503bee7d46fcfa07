/*
 * Builds the about dialog in code and fills it with the versions of program and database, the
 * platform and the time of the last update. The constructor lays out empty labels, each under an
 * object name, and fill() then finds them by that name and sets their texts. Version data comes
 * from an Updater object if one exists, otherwise from the migration table and the application's
 * own version.
 */
#include "AboutVostrana.h"

#include "Baza.h"
#include "Object.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQuery>
#include <QSysInfo>
#include <QToolButton>
#include <QVBoxLayout>

AboutVostrana::AboutVostrana(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutVostrana"));
    resize(841, 584);
    auto *layout = new QVBoxLayout(this);

    auto *makerRow = new QHBoxLayout;
    auto *maker = new QLabel(this);
    maker->setObjectName(QStringLiteral("makerLogo"));
    maker->setPixmap(QPixmap(QStringLiteral(":/RES/maker-logo.png")));
    makerRow->addWidget(maker, 0, Qt::AlignRight | Qt::AlignVCenter);
    layout->addLayout(makerRow);

    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setPixmap(QPixmap(QStringLiteral(":/RES/vostrana-logo.png")));
    logo->setScaledContents(true);
    layout->addWidget(logo);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *title = new QLabel(QStringLiteral("VostranaPOS"), this);
    title->setObjectName(QStringLiteral("title"));
    QFont font = title->font();
    font.setPointSize(15);
    font.setBold(true);
    title->setFont(font);
    // The empty label keeps the title in the column of the fields.
    form->addRow(QString(), title);
    addField(form, tr("Verzija softvera"), QStringLiteral("app"));
    addField(form, tr("Verzija baze"), QStringLiteral("db"));
    addField(form, tr("Kreirano sa"), QStringLiteral("qt"));
    addField(form, tr("Platforma"), QStringLiteral("os"));
    addField(form, tr("Ažurirano"), QStringLiteral("time"));
    auto *link = new QLabel(QStringLiteral("<a href=\"https://pelkari.example\">pelkari.example</a>"), this);
    link->setObjectName(QStringLiteral("link"));
    link->setTextFormat(Qt::RichText);
    // The label opens the address itself, so no slot is connected for the link.
    link->setOpenExternalLinks(true);
    form->addRow(QString(), link);
    layout->addLayout(form);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("close"));
    close->setText(tr("Zatvori"));
    close->setIcon(QIcon(QStringLiteral(":/RES/Erase.png")));
    close->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    setWindowTitle(tr("O programu"));
    // Has to come after all addField calls: fill() uses the labels it looks up without testing for
    // null.
    fill();
}

// The name is the key by which fill() and fieldText find the label again, so it must be unique
// among the dialog's labels and change in all places together.
QLabel *AboutVostrana::addField(QFormLayout *form, const QString &label, const QString &name)
{
    auto *field = new QLabel(this);
    field->setObjectName(name);
    field->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(label, field);
    return field;
}

// An unknown name gives an empty string, the same as a field without text.
QString AboutVostrana::fieldText(const QString &name) const
{
    const auto *field = findChild<QLabel *>(name);
    return field ? field->text() : QString();
}

// Drops the first three and the last six characters and puts a dot after the first one left:
// "12345678901234" has 14, so mid(3, 5) gives "45678" and the result is "4.5678".
QString AboutVostrana::shortVersion(const QString &stamp)
{
    // From 10 characters on at least one is left in the middle; anything shorter, such as the "0"
    // of an empty database, is shown whole.
    if (stamp.size() < 10)
        return stamp;
    QString middle = stamp.mid(3, stamp.size() - 9);
    return middle.insert(1, QLatin1Char('.'));
}

void AboutVostrana::fill()
{
    // The updater keeps the program's and the database's versions; it is a
    // component of its own, reached by class.
    QString app;
    QString db;
    const QList<QObject *> updaters = Object::objectsOfClass(QStringLiteral("Updater"));
    if (QObject *updater = updaters.isEmpty() ? nullptr : updaters.first()) {
        // A direct call, because the return value is needed at once. If the updater has no such
        // method, app stays empty.
        QMetaObject::invokeMethod(updater, "appVersionString", Qt::DirectConnection, Q_RETURN_ARG(QString, app));
        db = updater->property("dbVersion").toString();
    } else {
        // Without an updater: the newest applied migration is the
        // database's version, as the updater would tell it.
        QSqlQuery query = sqlQuery(Baza::instance()->database());
        // MAX over an empty table still returns one row, holding NULL, which reads as an empty
        // string. That case and a failed query both end in the "0" below.
        if (query.exec(QStringLiteral("SELECT MAX(version) FROM migration")) && query.next())
            db = query.value(0).toString();
        if (db.isEmpty())
            db = QStringLiteral("0");
        app = shortVersion(QCoreApplication::applicationVersion());
    }
    findChild<QLabel *>(QStringLiteral("app"))->setText(app);
    // The database version is shortened here for both sources, whereas app arrives ready for
    // display from the updater and is shortened above only without one.
    findChild<QLabel *>(QStringLiteral("db"))->setText(shortVersion(db));
    findChild<QLabel *>(QStringLiteral("qt"))->setText(QStringLiteral("Qt 5.12.10 ") + QSysInfo::buildCpuArchitecture());
    findChild<QLabel *>(QStringLiteral("os"))->setText(QSysInfo::prettyProductName() + QStringLiteral(" (")
                                                       + QSysInfo::productType() + QStringLiteral(" - ")
                                                       + QSysInfo::prettyProductName() + QLatin1Char(')'));
    // The modification time of the executable stands for the time of the update.
    findChild<QLabel *>(QStringLiteral("time"))
        ->setText(QFileInfo(QCoreApplication::applicationFilePath()).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}
