#pragma once

#include <QString>

class QApplication;

// The program's look: the touch-friendly proxy style and the style sheet
// read from a file (the built-in ":/style/pos.qss" unless the command line
// names another). A file that cannot be read is logged and leaves the
// application without a sheet; a sheet is read up to a NUL byte.
bool applyAppStyle(QApplication *app, const QString &styleSheetFile);
