#pragma once

#include <QString>

#include <atomic>

// A command the user asked of a device that answers slowly (a fiscal
// printer's report may take half a minute): while it waits the screen shows
// a busy cursor and the notice "<title>: čeka se odgovor uređaja..." under
// "<device> (naredba)"; once it ends the notice gives its outcome. The line
// is the command's own: what the device itself reports under its name (the
// work it dropped, a receipt it did not print) stays beside it.
//
// Made and finished from any thread: the cursor belongs to the GUI thread,
// which hears of both in order. The work the wait stands for holds it
// (shared) and finishes it; a wait whose work was dropped unfinished (the
// device went away) ends when it is destroyed, so the cursor never stays
// busy after its command.
class DeviceWait
{
public:
    DeviceWait(const QString &device, const QString &title);
    ~DeviceWait();
    DeviceWait(const DeviceWait &) = delete;
    DeviceWait &operator=(const DeviceWait &) = delete;

    QString title() const { return m_title; }
    // Ends the wait once; the device's notice then reads outcome (an empty
    // outcome takes the notice away), told as a success when done is set.
    // Later calls change nothing.
    void finish(const QString &outcome, bool done = false);

    // How many waits show a busy cursor now (GUI thread).
    static int showing();

private:
    const int m_ticket;
    const QString m_source;
    const QString m_title;
    std::atomic<bool> m_finished{false};
};
