#pragma once

#include "Cipher.h"

// A certificate holder whose answers the test sets: for what OpenSSL files
// cannot easily produce (a valid holder that signs nothing, a certificate
// without a key).
class FakeCipher : public Cipher
{
    Q_OBJECT

public:
    explicit FakeCipher(QObject *parent = nullptr)
        : Cipher(parent)
    {
    }

    bool valid = true;
    bool key = true;
    QByteArray signature;

    bool hasPrivateKey() const override { return key; }

public slots:
    QByteArray signMessage(QByteArray) override { return valid ? signature : QByteArray(); }
    bool isValid() override { return valid; }
};
