#pragma once

#include <functional>

class Subject;

// The subject search dialog of the subjects library, reached from the
// payment panels without depending on it: the program installs how to run
// the dialog modally at start-up.
class SubjectPicker
{
public:
    struct Choice
    {
        // The dialog was accepted; subject may still be null (choice cleared).
        bool accepted = false;
        Subject *subject = nullptr;
    };
    using Runner = std::function<Choice()>;

    static void setRunner(Runner runner);
    static bool isAvailable();
    // Runs the dialog; without an installed dialog a critical line and a
    // cancelled choice.
    static Choice choose();
};
