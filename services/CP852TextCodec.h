#pragma once

#include <QTextCodec>

// Code page 852 under the name "IBM852" for printers and displays that pick
// their encoding by name. Only ASCII and the ten Montenegrin and Serbian
// Latin letters with diacritics are mapped; any other character becomes the
// low byte of its UTF-16 code unit. Constructing one registers it ahead of
// every other codec; destroying it unregisters it.
class CP852TextCodec : public QTextCodec
{
public:
    CP852TextCodec();
    ~CP852TextCodec() override;

    QByteArray name() const override;
    QList<QByteArray> aliases() const override;
    int mibEnum() const override;

protected:
    QString convertToUnicode(const char *in, int length, ConverterState *state) const override;
    QByteArray convertFromUnicode(const QChar *in, int length, ConverterState *state) const override;
};
