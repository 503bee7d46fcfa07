/*
 * Everything that can be configured here is given as text: three icons and a widget are strings
 * behind Qt properties. Code that works only through the meta-object system can therefore create
 * the object, set it up and call its slots. The widgets and the menu it works with are held in
 * guarded pointers, which turn null by themselves when their object is destroyed.
 */
#pragma once

#include <QList>
#include <QPointer>
#include <QSystemTrayIcon>

class QMenu;
class QWidget;

// The application's tray icon: shows and hides the main window (or every
// top-level window), carries configured menus and actions, and shows log
// messages as balloons (in the status bar where the desktop has no tray).
class SystemTrayIcon : public QSystemTrayIcon
{
    Q_OBJECT
    Q_PROPERTY(QString defaultIcon READ defaultIcon WRITE setDefaultIcon NOTIFY defaultIconChanged)
    Q_PROPERTY(QString activeIcon READ activeIcon WRITE setActiveIcon NOTIFY activeIconChanged)
    Q_PROPERTY(QString errorIcon READ errorIcon WRITE setErrorIcon NOTIFY errorIconChanged)
    Q_PROPERTY(QString widget READ widget WRITE setWidget NOTIFY widgetChanged)

public:
    // Q_INVOKABLE makes both constructors reachable through QMetaObject::newInstance, which picks
    // one by the arguments given: a QObject parent, or none.
    Q_INVOKABLE explicit SystemTrayIcon(QObject *parent);
    Q_INVOKABLE SystemTrayIcon();
    ~SystemTrayIcon() override;

    QString defaultIcon() const { return m_defaultIcon; }
    QString activeIcon() const { return m_activeIcon; }
    QString errorIcon() const { return m_errorIcon; }
    QString widget() const { return m_widget; }

signals:
    void defaultIconChanged(QString defaultIcon);
    void widgetChanged(QString widget);
    void activeIconChanged(QString activeIcon);
    void errorIconChanged(QString errorIcon);

public slots:
    void hideWidgets();
    void showWidgets();
    void setWidget(QString widget);
    void addMenu(QString path);
    void addAction(QString path);
    void showDebugMessage(QString text);
    void showInfoMessage(QString text);
    void showWarningMessage(QString text);
    void showCriticalMessage(QString text);
    void showDefaultIcon();
    void showActiveIcon();
    void showErrorIcon();
    void setDefaultIcon(QString defaultIcon);
    void setActiveIcon(QString activeIcon);
    void setErrorIcon(QString errorIcon);

private:
    void build();
    void showBalloon(const QString &title, const QString &text, MessageIcon icon);

    QString m_defaultIcon;
    QString m_widget = QLatin1String("");
    QPointer<QWidget> m_widgetPointer;
    QString m_activeIcon;
    QString m_errorIcon;
    // A widget destroyed after it was put here leaves a null entry, not a shorter list, so test
    // each pointer before use.
    QList<QPointer<QWidget>> m_hiddenWidgets;
    QPointer<QMenu> m_ownMenu;
};
