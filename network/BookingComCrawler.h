#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class CashableWebReader;

// A developer's data-collection tool: walks the destination pages of a hotel
// booking site and records continents, countries and locations (countries,
// cities, regions, airports, landmarks, places, districts, hotels) in its own
// MySQL database `hotel_crawler`; a second group of operations reads hotel
// pages from that database's page cache and collects the facility names
// they list. Everything runs inside the slot that was invoked, on the
// default connection (whose database is `hotel_crawler`); progress and
// results go to the log and to the database.
class BookingComCrawler : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit BookingComCrawler(QObject *parent = nullptr);

    // One destination as the walk records it in `location`.
    struct Location {
        int id = 0;
        char type = 0;
        int countryId = 0;
        QString name;
        QString code;
        QString group;
        QVariant latitude;
        QVariant longitude;
    };

    // Scheme and host the site's relative links are put behind.
    static const QString defaultSiteAddress;
    void setSiteAddress(const QString &address) { m_site = address; }
    // Where pages come from; the caching client's look-up unless replaced.
    void setPageSource(std::function<QByteArray(const QString &)> source) { m_pageSource = std::move(source); }

    // A country's number from its code (ME gives 7769) and back.
    static int countryNumber(const QString &code);
    static QString countryCode(int number);
    static QString locationKey(const Location &location);
    // The process-wide set of locations already saved or loaded.
    static QHash<QString, Location> &locations();

    qint64 countriesFound() const { return m_countriesFound; }
    qint64 citiesFound() const { return m_citiesFound; }
    qint64 hotelsFound() const { return m_hotelsFound; }
    qint64 hotelsParsed() const { return m_hotelsParsed; }
    qint64 bytesRead() const { return m_bytesRead; }
    QMap<QString, int> facilities() const { return m_facilities; }
    QHash<QString, int> codes() const { return m_codes; }

public slots:
    void crawlEarth(QString url = QString());
    void crawlCountry(QString code);
    void crawlCity(QString url);
    void crawlHotel(QString url);
    void crawlFacilities(QByteArray data);
    void crawlFacilityGroup(QByteArray data);
    void listFacilities();
    void crawlHotelLocation(QByteArray data);
    void parseHotel(QByteArray data);
    void loadCountries();
    void loadContinents();
    void loadHotels();
    void loadFacilities();
    void checkFacility(QString group, QString name);
    int getContinent(QString name);
    void loadCities();
    int checkCountry(QString code, QString name, int continent_id);
    void crawlCountryCities(QString code, QByteArray *data);
    void findAllLinkTypes();
    void crawlPage(QString url);
    void loadLocations();

protected slots:
    void parseCache();

private:
    QByteArray page(const QString &url);
    void saveLocation(Location location);
    // Both cache passes: every cached page, oldest first, 1000 rows a query.
    void readCache(bool parse);
    // Saves a location of `type` for each link of one kind on a page and
    // returns how many were found. `marker` is searched; its first
    // `pathWord` bytes are the link's path word. The country comes from
    // `countryCode` when given, else from the link. `groupOf` gets the end
    // of the link's name; `after` the link's own text, once it is saved.
    int crawlLinks(const QByteArray &page, const QByteArray &marker, int pathWord, char type,
                   const std::function<QString(int nameEnd)> &groupOf, const QString &countryCode = QString(),
                   const std::function<void(const QByteArray &link)> &after = nullptr);

    CashableWebReader *m_reader;
    std::function<QByteArray(const QString &)> m_pageSource;
    QString m_site = defaultSiteAddress;
    qint64 m_countriesFound = 0;
    qint64 m_citiesFound = 0;
    qint64 m_hotelsFound = 0;
    qint64 m_hotelsParsed = 0;
    qint64 m_bytesRead = 0;
    int m_continentId = 0;
    QHash<QString, int> m_continents;
    QHash<QString, int> m_codes;
    QMap<QString, int> m_facilities;
    QElapsedTimer m_timer;
};
