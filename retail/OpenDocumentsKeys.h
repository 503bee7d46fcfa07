#pragma once

#include <QObject>

class Retail;
class RetailForm;

// The open-documents page of the sales screen works from the keyboard:
// whenever the page is shown its list takes the focus with a row chosen
// (the document on screen, else the first), the arrows move through the
// list, Enter picks the row ("Odaberi") and Esc goes back ("Nazad").
class OpenDocumentsKeys : public QObject
{
    Q_OBJECT

public:
    explicit OpenDocumentsKeys(Retail *screen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pageShown(int page);

    Retail *m_screen;
    RetailForm *m_form;
};
