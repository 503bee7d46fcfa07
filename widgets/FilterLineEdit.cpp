/*
 * Puts a funnel button with a menu inside a line edit and joins typing, the case option and the
 * syntax choice into the single signal filterChanged. The menu's actions hold the settings
 * themselves: the getters read which are checked and the setters check them, so menu and
 * properties cannot disagree.
 */
#include "FilterLineEdit.h"

#include "WidgetKitResources.h"

#include <QActionGroup>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

FilterLineEdit::FilterLineEdit(QWidget *parent)
    : ActionLineEdit(parent)
    , m_caseAction(nullptr)
    , m_syntaxGroup(new QActionGroup(this))
{
    // Called before the funnel icon is loaded from the resource path below.
    WidgetKitResources::ensure();
    connect(this, &QLineEdit::textChanged, this, &FilterLineEdit::filterChanged);

    auto *menu = new QMenu(this);
    m_caseAction = menu->addAction(tr("Razlikuj mala i velika slova"));
    m_caseAction->setCheckable(true);
    connect(m_caseAction, &QAction::toggled, this, &FilterLineEdit::filterChanged);
    menu->addSeparator();
    m_syntaxGroup->setExclusive(true);
    const struct {
        QString text;
        QRegExp::PatternSyntax syntax;
    } syntaxes[] = {
        {QStringLiteral("Tekst"), QRegExp::FixedString},
        {QStringLiteral("Regularni izraz"), QRegExp::RegExp2},
        {QStringLiteral("Specijalni znaci"), QRegExp::Wildcard},
    };
    for (const auto &s : syntaxes) {
        QAction *action = menu->addAction(s.text);
        action->setCheckable(true);
        // The enum value travels with the action, so the getter and setter find a syntax by it and
        // not by the menu text.
        action->setData(int(s.syntax));
        m_syntaxGroup->addAction(action);
        if (s.syntax == QRegExp::FixedString)
            action->setChecked(true);
    }
    // triggered reports a choice made in the menu; a call of setChecked() does not raise it.
    connect(m_syntaxGroup, &QActionGroup::triggered, this, &FilterLineEdit::filterChanged);

    auto *button = new QToolButton;
    // Otherwise the button would inherit the text cursor of the line edit.
    button->setCursor(Qt::ArrowCursor);
    // Keeps the focus in the text while the funnel is clicked.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("* { border: none; }"));
    button->setIcon(QIcon(QStringLiteral(":/RES/Funnel.png")));
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    auto *widgetAction = new QWidgetAction(this);
    // The action takes ownership of the button, which was created without a parent.
    widgetAction->setDefaultWidget(button);
    addAction(widgetAction, QLineEdit::LeadingPosition);
    addAction(new QAction(this), QLineEdit::TrailingPosition);
}

Qt::CaseSensitivity FilterLineEdit::caseSensitivity() const
{
    return m_caseAction->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

void FilterLineEdit::setCaseSensitivity(Qt::CaseSensitivity sensitivity)
{
    m_caseAction->setChecked(sensitivity == Qt::CaseSensitive);
}

QRegExp::PatternSyntax FilterLineEdit::patternSyntax() const
{
    QAction *checked = m_syntaxGroup->checkedAction();
    return checked ? QRegExp::PatternSyntax(checked->data().toInt()) : QRegExp::FixedString;
}

void FilterLineEdit::setPatternSyntax(QRegExp::PatternSyntax syntax)
{
    const auto actions = m_syntaxGroup->actions();
    for (QAction *action : actions) {
        // A syntax outside the menu, such as QRegExp::RegExp, matches nothing and leaves the
        // choice as it was. Checking a match unchecks the previous one, since the group is
        // exclusive.
        if (action->data().toInt() == int(syntax)) {
            action->setChecked(true);
            return;
        }
    }
}
