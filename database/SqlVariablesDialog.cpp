/*
 * Builds a scrolling form with one text field per script variable and gives the edited texts back
 * as a map. The constructor records each label with its field, and values() reads those fields
 * when called. OK only accepts the dialog, so the caller fetches the values itself.
 */
#include "SqlVariablesDialog.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

SqlVariablesDialog::SqlVariablesDialog(const QList<SqlScript::Variable> &variables, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SqlVariablesDialog"));
    setWindowTitle(QStringLiteral("Konfiguracija aplikacije"));

    auto *form = new QWidget;
    auto *formLayout = new QFormLayout(form);
    for (const SqlScript::Variable &v : variables) {
        auto *edit = new QLineEdit(v.defaultValue, form);
        edit->setObjectName(v.label);
        edit->setMinimumHeight(35);
        // A long default (an address) shows from its start.
        edit->setCursorPosition(0);
        QString label = v.label;
        // Only the shown label loses its star: "*pin" appears as "pin", while m_fields keeps
        // "*pin", the key the caller looks up.
        if (label.startsWith(QLatin1Char('*'))) {
            label.remove(0, 1);
            edit->setEchoMode(QLineEdit::Password);
        }
        formLayout->addRow(label, edit);
        m_fields.append({v.label, edit});
    }
    auto *ok = new QPushButton(QStringLiteral("OK"), form);
    ok->setObjectName(QStringLiteral("ok"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    formLayout->addRow(QString(), ok);

    auto *scroll = new QScrollArea(this);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidgetResizable(true);
    scroll->setWidget(form);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll);

    QSize size = form->sizeHint() + QSize(40, 40);
    size.setWidth(qMax(500, size.width()));
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        // The window manager's title bar and border come on top of the
        // dialog: a dialog as high as the work area would push its bottom
        // (and the scroll bar's end) off the screen.
        const QRect area = screen->availableGeometry();
        // With a title bar of 30 and a frame width of 2 this gives 46, so a work area 1080 high
        // leaves the dialog at most 988.
        const int frame = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8;
        size = size.boundedTo(area.size() - QSize(2 * frame, 2 * frame));
        resize(size);
        move(area.left() + (area.width() - size.width()) / 2, area.top() + qMax(frame, (area.height() - size.height()) / 2));
        return;
    }
    resize(size);
}

QMap<QString, QString> SqlVariablesDialog::values() const
{
    QMap<QString, QString> result;
    // Should two variables carry the same label, the later field's text replaces the earlier
    // one's.
    for (const auto &field : m_fields)
        result.insert(field.first, field.second->text());
    return result;
}
