#pragma once

#include <QString>

class QApplication;

// The program's look as a start gives it: the proxy style with touch-sized
// icons, the style sheet (the built-in ":/style/pos.qss" unless the command
// line names another file) and date-times in the locale's form in every
// list and table (DateTimeViews). Tests that measure the screens apply
// the same look, or they would measure a smaller program than the one the
// cashier sees. False, with a warning, when the sheet cannot be read.
bool applyAppStyle(QApplication *app, const QString &styleSheet);
