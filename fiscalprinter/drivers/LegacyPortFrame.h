#pragma once

#include <functional>

class QFrame;
class QObject;

// The packet port's traffic frame as the older printer frames embed it.
// The frame belongs to the port layer; the printer frames make it through
// the factory its owner installs and reach it through its invokable
// setPort and its Prikazi slot, so they work with the port layer's frame
// and with a stand-in alike.
namespace LegacyPortFrame {

using Factory = std::function<QFrame *()>;

// What create() makes from now on; an empty factory makes nothing.
void setFactory(Factory factory);
// A new frame without a parent, or null when no factory is installed.
QFrame *create();
void setPort(QFrame *frame, QObject *port);
void refresh(QFrame *frame);

} // namespace LegacyPortFrame
