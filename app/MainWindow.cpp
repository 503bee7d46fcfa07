#include "MainWindow.h"

#include "DeferredExit.h"
#include "ElidedLabel.h"
#include "GraphicsSelector.h"
#include "GuiComposer.h"
#include "JobCenter.h"
#include "Korisnici.h"
#include "Object.h"
#include "Prijava.h"
#include "ScreenFit.h"
#include "ScreenNotices.h"
#include "Shift.h"
#include "TimeSource.h"
#include "User.h"
#include "UserMessagesForm.h"
#include "UserMenu.h"
#include "ButtonWords.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPixmapCache>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QStyleFactory>
#include <QToolBar>

#include <algorithm>
#include <QStringList>
#include <QToolButton>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_userMessages(new UserMessagesForm)
{
    setUpForm();
}

MainWindow::MainWindow()
    : MainWindow(nullptr)
{
}

MainWindow::~MainWindow() = default;

void MainWindow::setUpForm()
{
    setWindowTitle(tr("MainWindow"));
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    auto *grid = new QGridLayout(central);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    auto *selector = new GraphicsSelector(central);
    selector->setObjectName(QStringLiteral("widget"));
    selector->setEnabled(true);
    selector->setSizeIncrement(0, 0);
    grid->addWidget(selector, 0, 0);
    setCentralWidget(central);
    QMetaObject::connectSlotsByName(this);

    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MainWindow"));
    resize(1200, 900);

    m_userLabel = new QLabel(this);
    m_userLabel->setObjectName(QStringLiteral("userLabel"));
    m_userLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A line longer than its room ends in "…", the tooltip holding all of
    // it: a word cut at the bar's edge reads as the whole message.
    m_middleLabel = new ElidedLabel(this);
    m_middleLabel->setObjectName(QStringLiteral("statusMessage"));
    m_middleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_middleLabel->setStyleSheet(QStringLiteral("color: rgb(200, 30, 30);"));
    // A long message is cut, it never widens the window past the screen.
    m_middleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // What was done (a report the device made, a sale that got its receipt
    // after all) is not read as a failure.
    m_doneLabel = new ElidedLabel(this);
    m_doneLabel->setObjectName(QStringLiteral("statusDone"));
    m_doneLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_doneLabel->setStyleSheet(QStringLiteral("color: rgb(0, 120, 40);"));
    m_doneLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_doneLabel->hide();
    m_sizeLabel = new QLabel(this);
    m_sizeLabel->setObjectName(QStringLiteral("sizeLabel"));
    m_sizeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusBar()->addWidget(m_userLabel, 1);
    statusBar()->addWidget(m_middleLabel, 10);
    statusBar()->addWidget(m_doneLabel, 6);
    statusBar()->addWidget(m_sizeLabel, 1);
    connect(User::current(), &User::changed, this, &MainWindow::updateUserInfo);
    updateUserInfo();
    // Failures of synchronisation and update checks, of devices and the
    // balloons a desktop without a tray cannot show are shown here, where
    // they take no keyboard from the cashier.
    if (JobCenter *center = JobCenter::current())
        connect(center, &JobCenter::backgroundJobFinished, this,
                [this](const QString &name, const QString &error) { showStatusLine(name, error); });
    connect(ScreenNotices::instance(), &ScreenNotices::noticed, this, &MainWindow::showStatusLine);
    // What the start-up posted before this window existed.
    const QList<QPair<QString, QString>> standing = ScreenNotices::standing();
    for (const auto &notice : standing)
        showStatusLine(notice.first, notice.second, ScreenNotices::isSuccess(notice.first));
}

void MainWindow::showStatusLine(const QString &name, const QString &error, bool success)
{
    for (int i = 0; i < m_statusLines.size(); ++i) {
        if (m_statusLines.at(i).name == name) {
            m_statusLines.removeAt(i);
            break;
        }
    }
    // A failed background job is shown under its own name; the log line its
    // failure also made reaches here as a bare warning, which would say the
    // same thing a second time without saying whose it is.
    const auto echoes = [](const StatusLine &echo, const StatusLine &owner) {
        return ScreenNotices::echoesLog(echo.name) && !ScreenNotices::echoesLog(owner.name)
               && !owner.error.isEmpty() && echo.error.contains(owner.error);
    };
    const StatusLine added{name, error, QString(), success};
    const bool repeated = std::any_of(m_statusLines.cbegin(), m_statusLines.cend(),
                                      [&](const StatusLine &shown) { return echoes(added, shown); });
    m_statusLines.erase(std::remove_if(m_statusLines.begin(), m_statusLines.end(),
                                       [&](const StatusLine &shown) { return echoes(shown, added); }),
                        m_statusLines.end());
    if (!error.isEmpty() && !repeated)
        m_statusLines.prepend({name, error,
                               TimeSource::now().toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') + name
                                   + QStringLiteral(": ") + error,
                               success});
    QStringList failures;
    QStringList done;
    for (const StatusLine &shown : qAsConst(m_statusLines))
        (shown.success ? done : failures) << shown.line;
    const auto show = [](QLabel *label, const QStringList &lines) {
        label->setText(lines.join(QStringLiteral("  |  ")));
        label->setToolTip(lines.join(QLatin1Char('\n')));
        label->setVisible(!lines.isEmpty());
    };
    show(m_middleLabel, failures);
    show(m_doneLabel, done);
}

void MainWindow::setVisible(bool visible)
{
    // The designed 1200×900 is taller than a 1366×768 till: the window opens
    // inside the work area, so the totals and F10 are on screen.
    if (visible && !m_exiting && !isVisible())
        ScreenFit::fit(this);
    // After a cancelled login the program is leaving: nothing shows.
    QMainWindow::setVisible(visible && !m_exiting);
}

QToolBar *MainWindow::createToolBar()
{
    auto *bar = new QToolBar;
    bar->setWindowTitle(objectName());
    bar->setToolTip(objectName());
    bar->setObjectName(QStringLiteral("mainToolBar"));
    return bar;
}

void MainWindow::init()
{
    setWindowTitle(objectName());
    m_mainButton = new QToolButton(this);
    if (!loginAndShift()) {
        exitApplication();
        return;
    }
    addUserMenu();
    GuiComposer(this, m_mainButton).compose();
    addButtonToolBar();
    ButtonWords::ensure(this);
}

bool MainWindow::loginAndShift()
{
    Shift *shift = Shift::instance();
    const User *active = shift->isOpen() ? shift->activeUser() : nullptr;
    // A shift continuing after a restart asks for its user's password too:
    // nobody works under a name without knowing its password.
    int userId = 0;
    {
        Prijava dialog;
        if (active)
            dialog.suggestUser(active->username());
        dialog.exec();
        userId = dialog.userId;
    }
    if (userId == 0)
        return false;
    if (!shift->takeOver(userId)) {
        QMessageBox box(QMessageBox::Warning, tr("Korisnici / Smjene"), shift->lastError(), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("shiftFailed"));
        box.exec();
    }
    if (const User *now = shift->activeUser())
        User::current()->load(now->id());
    else
        qWarning() << objectName() << "Smjena nema aktivnog korisnika, prijavljen je" << User::current()->username();
    return true;
}

void MainWindow::addUserMenu()
{
    auto *menu = new UserMenu(nullptr);
    connect(menu, &UserMenu::exitRequest, this, &MainWindow::onPotvrdiIzlaz);
    // Named before its tool bar is made: the bar's button takes the name as
    // its text.
    menu->setObjectName(QStringLiteral("Korisnici / Smjene"));
    addToolBar(Qt::TopToolBarArea, menu->toolBar());
    auto *action = new QAction(QIcon(QStringLiteral(":/RES/People.png")), tr("Korisnici"), menu);
    action->setMenu(menu);
    m_mainButton->addAction(action);
}

void MainWindow::addButtonToolBar()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("Vostrana"));
    bar->setWindowTitle(QStringLiteral("Vostrana"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto *spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    bar->addWidget(spacer);
    m_mainButton->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_mainButton->setPopupMode(QToolButton::InstantPopup);
    m_mainButton->setIcon(QIcon(QStringLiteral(":/RES/Vostrana.png")));
    m_mainButton->setText(QStringLiteral("Vostrana"));
    m_mainButton->setObjectName(QStringLiteral("Vostrana"));
    // A widget in a tool bar keeps its own style: without this the button
    // is a bare icon nobody knows to press.
    m_mainButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_mainButton->setToolTip(QStringLiteral("Vostrana: korisnici, alati i administracija"));
    bar->addWidget(m_mainButton);
    addToolBar(Qt::TopToolBarArea, bar);
}

void MainWindow::exitApplication()
{
    m_exiting = true;
    if (m_trayIcon)
        m_trayIcon->hide();
    // Asked at start-up (a cancelled login) the main loop never starts; a
    // posted exit would end whichever local loop ran next (a network wait
    // of a later component) and leave the program running with no window.
    DeferredExit::request(0);
}

void MainWindow::trayAction(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::Trigger)
        return;
    setVisible(!isVisible());
}

void MainWindow::setOnTop()
{
    showNormal();
    activateWindow();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void MainWindow::createTrayIcon()
{
    m_trayIcon = new QSystemTrayIcon(QIcon(m_icon), this);
    m_trayIcon->setVisible(true);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &MainWindow::trayAction);
}

void MainWindow::fitScreen()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
}

void MainWindow::setIcon(QString icon)
{
    if (icon == m_icon)
        return;
    setWindowIcon(QIcon(icon));
    m_icon = icon;
    emit iconChanged(icon);
}

void MainWindow::onPromjenaLozinke()
{
}

void MainWindow::onTest()
{
    qDebug() << objectName() << "Invoke testTicket"
             << (Object::invoke(QStringLiteral("/fp"), QStringLiteral("testTicket()")) ? "true" : "false");
}

void MainWindow::onKartice()
{
}

void MainWindow::onPotvrdiIzlaz()
{
    qDebug() << objectName() << QStringLiteral("Pokrenuto gašenje aplikacije")
             << (sender() ? sender()->objectName() : QString());
    exitApplication();
}

void MainWindow::onAccessControlForm()
{
    // The checkpoint monitor belongs to access control, reached by name.
    const QMetaObject *form = Object::metaObjectOfClass(QStringLiteral("AccessPointForm"));
    QObject *created = form ? form->newInstance() : nullptr;
    auto *widget = qobject_cast<QWidget *>(created);
    if (!widget) {
        delete created;
        qCritical() << objectName() << "AccessPointForm nije dostupan u ovoj verziji programa";
        return;
    }
    widget->setAttribute(Qt::WA_DeleteOnClose);
    widget->show();
}

void MainWindow::Prikazi()
{
}

void MainWindow::onPodesavanja()
{
    Korisnici::showAdministration();
}

void MainWindow::onExit()
{
    exitApplication();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    m_sizeLabel->setText(QStringLiteral("%1x%2").arg(event->size().width()).arg(event->size().height()));
}

void MainWindow::wakeLock()
{
}

void MainWindow::responsive()
{
    ResponsiveWidget::setResponsiveMode();
    const QList<QToolBar *> bars = findChildren<QToolBar *>();
    for (QToolBar *bar : bars) {
        removeToolBar(bar);
        addToolBar(Qt::TopToolBarArea, bar);
        bar->show();
    }
}

void MainWindow::updateUserInfo()
{
    User *user = User::current();
    m_userLabel->setText(user->id() != 0 ? user->username() : QStringLiteral("? korisnik ?"));
}

void MainWindow::dark()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette;
    const QColor gray(53, 53, 53);
    const QColor blue(42, 130, 218);
    palette.setColor(QPalette::Window, gray);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(25, 25, 25));
    palette.setColor(QPalette::AlternateBase, gray);
    palette.setColor(QPalette::ToolTipBase, Qt::white);
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Button, gray);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Link, blue);
    palette.setColor(QPalette::Highlight, blue);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    QApplication::setPalette(palette);
    QPixmapCache::clear();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    exitApplication();
}
