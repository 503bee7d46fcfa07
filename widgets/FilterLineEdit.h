#pragma once

#include "ActionLineEdit.h"

#include <QRegExp>

class QAction;
class QActionGroup;

// Filter text with a funnel menu choosing case sensitivity and syntax.
// The row picker, built below the widgets, makes it by class name: hence
// the invokable constructor.
class FilterLineEdit : public ActionLineEdit
{
    Q_OBJECT
    Q_PROPERTY(Qt::CaseSensitivity caseSensitivity READ caseSensitivity WRITE setCaseSensitivity)
    Q_PROPERTY(QRegExp::PatternSyntax patternSyntax READ patternSyntax WRITE setPatternSyntax)

public:
    Q_INVOKABLE explicit FilterLineEdit(QWidget *parent = nullptr);

    Qt::CaseSensitivity caseSensitivity() const;
    void setCaseSensitivity(Qt::CaseSensitivity sensitivity);
    QRegExp::PatternSyntax patternSyntax() const;
    void setPatternSyntax(QRegExp::PatternSyntax syntax);

signals:
    void filterChanged();

private:
    QAction *m_caseAction;
    QActionGroup *m_syntaxGroup;
};
