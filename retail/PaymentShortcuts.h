#pragma once

class Retail;
class RetailForm;

// The sales screen's payment keys: F8 pays the unpaid amount in cash, F7
// and F6 open the payments tab with transfer or card chosen (the actions of
// the paid field), F9 and the slots reach the same. The screen keeps the
// slots and owns this helper.
class PaymentShortcuts
{
public:
    explicit PaymentShortcuts(Retail &screen);

    void create();
    void payCash();
    void setCash();
    void setVirman();
    void setDebit();
    void showPaymentTab();

private:
    RetailForm *form() const;

    Retail &m_screen;
};
