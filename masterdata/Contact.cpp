#include "Contact.h"

Contact::Contact()
{
    m_tableName = QStringLiteral("contact");
}

Contact::~Contact() = default;

QDebug operator<<(QDebug debug, const Contact *contact)
{
    QDebugStateSaver saver(debug);
    if (!contact)
        return debug << "Kontakt: nullptr";
    debug.nospace() << "Kontakt: " << contact->id() << " - " << contact->name();
    return debug;
}
