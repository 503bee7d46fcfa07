#pragma once

#include <QString>

// Answers the next login dialog once its modal loop runs; a later call
// takes the place of an answer whose dialog has not come yet.
namespace LoginAnswer {

// What the answered dialog showed before it was filled in.
struct Seen {
    bool shown = false;
    QString user;
    bool userEnabled = true;
    QString cancelText;
    // The red message after the attempt (empty after a success).
    QString error;
};

// Types the name and password and presses "Prijavi"; a refused attempt is
// then cancelled, so the caller never waits on the dialog.
void login(const QString &username, const QString &password);
// Types only the password (the name stays as the dialog shows it).
void password(const QString &password);
// Presses the cancel button.
void cancel();
// The answer still awaited is given up (a program without a login): a
// login dialog shown later is left to whoever else answers it.
void withdraw();
Seen lastSeen();

} // namespace LoginAnswer
