#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QDialog;
class QWidget;
class Retail;

// Plays the cashier at the dialogs the program opens: each dialog that
// shows takes the next step (matched by object name or class), and the
// texts of message boxes are kept by object name. A dialog no step expects
// is rejected, with a warning.
class Cashier : public QObject
{
public:
    using Step = std::function<void(QDialog *)>;

    Cashier();
    ~Cashier() override;

    void then(const QString &dialog, Step step) { m_steps.append({dialog, step}); }
    bool done() const { return m_steps.isEmpty(); }
    QString boxText(const QString &name) const { return m_texts.value(name); }
    // Dialogs that came while no step expected them (each was rejected).
    QStringList unexpected() const { return m_unexpected; }

    // A button by its object name or its text; fails the test without one.
    static void press(QWidget *dialog, const char *button);
    // The entry of a menu component (a QMenu) by its text.
    static QAction *action(QObject *menuComponent, const QString &text);
    // Chooses the document in the sales screen's list of open documents
    // and presses "Odaberi"; whether it is the screen's document then.
    static bool pickOpenDocument(Retail *screen, int id);
    // "Fiskalizacija" on the document in "Pregled prodaje" (opened from the
    // "/pos-menu" component), as the cashier picks it there; the review's
    // message, if it showed one, comes back. `around` runs the press (a
    // test's running clock), the press itself when empty.
    static QString fiscalizeFromReview(int id,
                                       const std::function<void(const std::function<void()> &)> &around = nullptr);
    // The same for another action of the review's document search, by its
    // slot ("advanceReference", "on_nullify_clicked"). The review's message
    // is accepted at once; `expect`, when given, sets the steps for the
    // dialogs the press shows instead (one left up a while, a window opened
    // meanwhile).
    static QString fromReview(int id, const char *slot,
                              const std::function<void(const std::function<void()> &)> &around = nullptr,
                              const std::function<void(Cashier &)> &expect = nullptr);
    // The same, and the confirmation the action asks for ("Izmjena
    // dokumenta") is given.
    static QString confirmedFromReview(int id, const char *slot);
    // A step that leaves the dialog up, looking from the dialog's own event
    // loop every 100 ms whether `ready` holds (20 s at most), then runs
    // `then` on it (the program's unanswered dialogs must be left up).
    static Step leftUpUntil(const std::function<bool()> &ready, const std::function<void(QDialog *)> &then);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPair<QString, Step>> m_steps;
    QHash<QString, QString> m_texts;
    QStringList m_unexpected;
};
