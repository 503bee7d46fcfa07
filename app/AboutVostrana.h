#pragma once

#include <QDialog>

class QLabel;

// "O programu": logos, program and database versions, the Qt line, the
// operating system and when the program file was last changed.
class AboutVostrana : public QDialog
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit AboutVostrana(QWidget *parent = nullptr);

    // A version stamp yyyyMMddHHmmss as shown: the first three and the last
    // six digits dropped, "." after the first one left (20220922001357
    // gives 2.0922). Shorter texts are shown as they are.
    static QString shortVersion(const QString &stamp);

    QString fieldText(const QString &name) const;

private:
    QLabel *addField(class QFormLayout *form, const QString &label, const QString &name);
    void fill();
};
