#pragma once

#include "ActionLineEdit.h"

#include <QRegExp>

class QAction;
class QActionGroup;

// Filter text with a funnel menu choosing case sensitivity and syntax.
class FilterLineEdit : public ActionLineEdit
{
    Q_OBJECT
    Q_PROPERTY(Qt::CaseSensitivity caseSensitivity READ caseSensitivity WRITE setCaseSensitivity)
    Q_PROPERTY(QRegExp::PatternSyntax patternSyntax READ patternSyntax WRITE setPatternSyntax)

public:
    explicit FilterLineEdit(QWidget *parent = nullptr);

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
