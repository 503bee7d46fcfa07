#pragma once

#include <QString>

// Reads the box in which a printer tells the user that a command was not
// carried out ("commandFailed"), then closes it: *told holds its text once
// it showed, and stays empty until then.
void readFailureBox(QString *told);
