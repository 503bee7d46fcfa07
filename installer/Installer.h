#pragma once

// Runs the installer wizard modally; true when the installation was
// confirmed. Without a GUI nobody can answer it, so it counts as cancelled.
bool runInstaller(bool console);
