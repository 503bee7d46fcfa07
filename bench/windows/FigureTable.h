#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

class QTextStream;

// The rounds' figures of every window at each size, printed as one table
// per size with the median of the rounds beside the floor (the same
// figures measured on another build, read from a file) and the goal each
// figure is held to. Medians are saved in the form floors are read, so
// that one run's table is the next run's floor.
class FigureTable
{
public:
    void add(int documents, const QString &window, const QJsonObject &figures);
    void addLoad(int documents, const QString &load);
    // Lines "documents<TAB>window<TAB>figure<TAB>value"; false when the file
    // cannot be read.
    bool readFloor(const QString &file, const QString &label);
    bool save(const QString &file) const;
    void print(QTextStream &out, int documents, const QStringList &windows) const;

private:
    struct Goal {
        QString text;
        bool met = true;
        bool applies = false;
    };
    QString key(int documents, const QString &window, const QString &figure) const;
    // NaN when the figure has no round.
    double median(int documents, const QString &window, const QString &figure) const;
    Goal goal(int documents, const QString &window, const QString &figure, double value) const;

    QMap<QString, QList<double>> m_rounds;
    QMap<QString, QStringList> m_errors;
    QMap<int, QStringList> m_loads;
    QMap<QString, double> m_floor;
    QString m_floorLabel;
};
