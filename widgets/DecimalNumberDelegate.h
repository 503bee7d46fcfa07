#pragma once

#include <QColor>
#include <QMap>
#include <QStyledItemDelegate>

// Numbers right-aligned with a fixed number of decimals, optionally bold,
// coloured by value (numbers at or below a key take its colour).
class DecimalNumberDelegate : public QStyledItemDelegate
{
    Q_OBJECT
    Q_PROPERTY(int decimalPlaces READ decimalPlaces WRITE setDecimalPlaces NOTIFY decimalPlacesChanged)
    Q_PROPERTY(bool bold READ bold WRITE setBold NOTIFY boldChanged)

public:
    explicit DecimalNumberDelegate(QObject *parent = nullptr);

    int decimalPlaces() const { return m_decimalPlaces; }
    bool bold() const { return m_bold; }
    QMap<double, QColor> valueColors() const { return m_valueColors; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QString displayText(const QVariant &value, const QLocale &locale) const override;
    // The option paint() hands to the base delegate.
    QStyleOptionViewItem paintOption(const QStyleOptionViewItem &option, const QModelIndex &index) const;

signals:
    void decimalPlacesChanged(int decimalPlaces);
    void boldChanged(bool bold);

public slots:
    void setDecimalPlaces(int decimalPlaces);
    void setBold(bool bold);
    void setValueColor(double value, QColor color);

private:
    int m_decimalPlaces = 2;
    bool m_bold = false;
    QMap<double, QColor> m_valueColors;
};
