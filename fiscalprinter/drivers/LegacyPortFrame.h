#pragma once

#include <functional>

class CPort;
class QFrame;

// The packet port's traffic frame as the older printer frames embed it:
// the port layer's own frame, or what a factory installed in its place
// makes (a stand-in taking the port through an invokable
// setPort(QObject*)); both are refreshed through their Prikazi slot.
namespace LegacyPortFrame {

using Factory = std::function<QFrame *()>;

// What create() makes from now on; an empty factory makes nothing.
void setFactory(Factory factory);
// A new frame without a parent: the installed factory's, else the port
// layer's own.
QFrame *create();
void setPort(QFrame *frame, CPort *port);
void refresh(QFrame *frame);

} // namespace LegacyPortFrame
