#pragma once

#include <QObject>

class Retail;
class RetailForm;

// The open-documents page of the sales screen: whenever it is shown its
// list is fitted to what it holds (the description column takes the rest)
// and takes the keyboard with a row chosen (the document on screen, else
// the first); the arrows move through the list, Enter picks the row
// ("Odaberi") and Esc goes back ("Nazad").
class OpenDocumentsPage : public QObject
{
    Q_OBJECT

public:
    explicit OpenDocumentsPage(Retail *screen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pageShown(int page);

    Retail *m_screen;
    RetailForm *m_form;
};
