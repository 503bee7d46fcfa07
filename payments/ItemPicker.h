#pragma once

#include <QString>

#include <functional>

class Item;

// The sales screen's item search dialog, reached from the stock windows
// without depending on the sales screen: it installs how to run the dialog
// (modal, price not editable, with the caller's style sheet) at start-up.
class ItemPicker
{
public:
    struct Choice
    {
        // The dialog was accepted; item may still be null (nothing chosen).
        bool accepted = false;
        Item *item = nullptr;
    };
    using Runner = std::function<Choice(const QString &styleSheet)>;

    static void setRunner(Runner runner);
    static bool isAvailable();
    // Runs the dialog; without an installed dialog a critical line and a
    // cancelled choice.
    static Choice choose(const QString &styleSheet);
};
