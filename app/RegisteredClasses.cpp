#include "RegisteredClasses.h"

#include "Object.h"
#include "TcpServer.h"
#include "Timer.h"
#include "TimerAt.h"

void registerCreatableClasses()
{
    // Component framework
    Object::registerClass(&TimerAt::staticMetaObject);
    Object::registerClass(&Timer::staticMetaObject);

    // Network servers
    Object::registerClass(&TcpServer::staticMetaObject);
}
