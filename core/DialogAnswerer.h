#pragma once

#include <QObject>
#include <QList>
#include <QString>

class QDialog;
class QWidget;

// Answers modal dialogs without a person: tests queue the answer to the
// next dialog, and a run without GUI answers every dialog with its default.
// A dialog is matched by object name ("" matches any) and answered by
// pressing the named button (object name or text, or a standard button).
class DialogAnswerer : public QObject
{
    Q_OBJECT

public:
    static DialogAnswerer *instance();

    // Queue: the next shown dialog named dialogName gets this button pressed.
    void answer(const QString &dialogName, const QString &button);
    // Queue: the next shown dialog named dialogName ends with this result code.
    void answerResult(const QString &dialogName, int result);
    // When no queued answer fits, reject the dialog (unattended runs).
    void setRejectUnanswered(bool reject);
    int pending() const { return m_answers.size(); }
    void clear() { m_answers.clear(); }
    // The object names of the dialogs answered so far, oldest first.
    QStringList answered() const { return m_answered; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit DialogAnswerer(QObject *parent = nullptr);
    void apply(QWidget *dialog);

    struct Answer {
        QString dialogName;
        QString button;
        int result = -1;
    };
    QList<Answer> m_answers;
    QStringList m_answered;
    bool m_rejectUnanswered = false;
};
