#include "DocumentFactory.h"

#include <QDebug>

namespace {
DocumentFactory *&registered()
{
    static DocumentFactory *factory = nullptr;
    return factory;
}
}

DocumentFactory::DocumentFactory()
{
    if (registered()) {
        qDebug() << "Vec postoji jedna instanca Document Factory";
        return;
    }
    registered() = this;
}

DocumentFactory::~DocumentFactory()
{
    // A factory that goes away must not be asked for later documents.
    if (registered() == this)
        registered() = nullptr;
}

DocumentFactory *DocumentFactory::instance()
{
    return registered();
}
