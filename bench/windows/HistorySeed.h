#pragma once

#include <QDate>
#include <QString>

// A "pos" till on SQLite with years of closed, fiscalized and pushed sales
// (three lines and a cash payment each, every tenth to a customer, about
// 100 000 a year up to the day of seeding, one shift a day) and 100 000
// items. Seeding a million
// documents costs minutes, so the file is kept in a folder between runs,
// named by its size and by the schema an installation leaves: another tree
// with the same schema uses the same file, one with a new index seeds its
// own.
class HistorySeed
{
public:
    static constexpr int itemCount = 100000;
    static constexpr int documentsPerDay = 274;
    static constexpr int linesPerDocument = 3;

    HistorySeed(int documents, const QString &folder);

    // The kept file, seeded first when there is none; empty (and
    // lastError) when it could not be made.
    QString file();
    // Seconds the seeding took in this run; 0 when the kept file served.
    double seedSeconds() const { return m_seedSeconds; }
    QString lastError() const { return m_lastError; }

    // The local day of the newest sales in a seeded file: the windows'
    // "today" when the benchmark runs on another day than it seeded.
    static QDate lastDay(const QString &file);
    // Days of history the size spans.
    static int days(int documents);

private:
    QString keyedName();
    bool seed(const QString &file);
    bool seedItems();
    bool seedHistory();

    int m_documents = 0;
    QString m_folder;
    double m_seedSeconds = 0;
    QString m_lastError;
};
