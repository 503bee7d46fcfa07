/*
 * Builds a mailbox from an address and a name, address first, both stored unchanged.
 */
#include "EmailAddress.h"

EmailAddress::EmailAddress(const QString &address, const QString &name)
    : m_name(name)
    , m_address(address)
{
}

EmailAddress::~EmailAddress() = default;
