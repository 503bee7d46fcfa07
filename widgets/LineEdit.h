#pragma once

#include <QLineEdit>
#include <QList>
#include <QVariant>

// Line edit that tells about focus, selects all on focus-in, takes typed
// values, and can leave chosen keys to its parent.
class LineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit LineEdit(QWidget *parent = nullptr);
    QList<Qt::Key> ignoredKeys() const { return m_ignoredKeys; }

signals:
    void focusOut();
    void focusIn();
    void mouseFocusIn();

public slots:
    void setDouble(double value);
    void setInt(int value);
    void setVariant(QVariant value);
    void setBool(bool value);
    void addIgnoreKey(Qt::Key key);

protected:
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QList<Qt::Key> m_ignoredKeys;
};
