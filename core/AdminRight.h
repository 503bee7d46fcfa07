#pragma once

#include <QObject>
#include <QString>

class QAction;
class QWidget;

// Whether the person logged in at the till may use the administration
// tools (tables, SQL, object inspection, user administration, dropping the
// database). The users subsystem grants it from the session user's rights;
// the tools live in lower libraries and only ask here. Nobody logged in
// means no right.
class AdminRight : public QObject
{
    Q_OBJECT

public:
    static AdminRight *instance();

    static bool granted();
    static void setGranted(bool granted);

    // True when granted; otherwise a critical line that names who refused
    // what, and false.
    static bool check(const QString &who, const QString &what);

    // The action is visible and enabled only while the right is granted.
    static void guard(QAction *action);
    // The widget is disabled and hidden while the right is missing: a
    // window is closed, a pane hidden until the right comes back. Its class
    // refuses to be shown meanwhile through visibleAllowed().
    static void guard(QWidget *widget);
    static bool isGuarded(const QObject *object);

    // For setVisible overrides of guarded widgets: the visibility the
    // widget may take now (hiding is always allowed).
    static bool visibleAllowed(QWidget *widget, bool visible);

signals:
    void changed(bool granted);

private:
    explicit AdminRight(QObject *parent = nullptr);
    static void apply(QWidget *widget, bool granted);

    bool m_granted = false;
};
