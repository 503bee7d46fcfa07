#pragma once

class QWidget;

// Buttons that are pictures only say nothing while their picture is
// missing (a resource not yet in the program): such a tool button shows
// its words instead, and a button without words takes its tool tip or its
// action's text, so no control of a window is a blank square.
namespace ButtonWords {

// Applies the rule to every tool button inside root; returns how many it
// changed.
int ensure(QWidget *root);

} // namespace ButtonWords
