/*
 * Walks a travel site's destination pages from the index through countries and cities, and stores
 * the places it finds in the database. Pages are searched as raw bytes for link markers:
 * crawlEarth finds the countries, crawlCountry and crawlCity hand their pages to crawlLinks, and
 * saveLocation writes a location unless the process-wide set already holds it. The load methods
 * fill the maps that keep known continents and countries from being inserted again. Separately,
 * readCache goes through pages stored earlier and can pass the hotel pages to parseHotel, which
 * collects facility names in memory.
 */
#include "BookingComCrawler.h"

#include "CashableWebReader.h"
#include "SqlQuery.h"
#include "WebSocket.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

const QString BookingComCrawler::defaultSiteAddress = QStringLiteral("http://www.booking.com");

namespace {

// The largest cached page that is unpacked.
const qint64 maxPageSize = 64 * 1024 * 1024;

// One link as the walk reads it: its own text, its country code, the
// location's code and name, and where the next search starts.
struct Link {
    QByteArray text;
    QByteArray country;
    QByteArray code;
    QByteArray name;
    // Offset of the "</a" after the name. Group lookups search backwards from here, and the next
    // link is searched from here on.
    int nameEnd = -1;
};

// Reads the link whose marker is at `p`. False when its code or name cannot
// be delimited; the caller then moves on past the marker, so every search
// ends after a finite number of steps.
bool readLink(const QByteArray &page, int p, int pathWord, Link *link)
{
    const int quote = page.indexOf('"', p);
    // `pathWord` is the length of the path up to the country code, and the 3 skips two letters and
    // a slash. In /hotel/me/splendid.html">Splendid</a> with pathWord 7, the country is "me" at 7,
    // the code "splendid" starts at 10 and ends at the dot, and the name is "Splendid".
    const int codeStart = p + pathWord + 3;
    const int dot = page.indexOf('.', codeStart);
    const int gt = dot < 0 ? -1 : page.indexOf('>', dot);
    const int end = gt < 0 ? -1 : page.indexOf("</a", gt);
    // A failed search passes -1 down the chain, so testing the last result covers them all.
    if (end < 0)
        return false;
    link->text = page.mid(p, quote < 0 ? -1 : quote - p);
    link->country = page.mid(p + pathWord, 2);
    link->code = page.mid(codeStart, dot - codeStart);
    link->name = page.mid(gt + 1, end - gt - 1);
    link->nameEnd = end;
    return true;
}

QString sqlError(const QSqlQuery &query)
{
    return query.lastError().text();
}

} // namespace

BookingComCrawler::BookingComCrawler(QObject *parent)
    : QObject(parent)
    , m_reader(new CashableWebReader(this))
{
    m_reader->setObjectName(QStringLiteral("WR"));
    // page() fetches through this function and not through the reader itself, so the source of
    // pages is set in one place.
    m_pageSource = [this](const QString &url) { return m_reader->getCashed(url, false); };
}

QHash<QString, BookingComCrawler::Location> &BookingComCrawler::locations()
{
    // One set for the whole process, shared by all crawler objects and created at first use.
    // Nothing locks it, so crawlers must not run in several threads at once.
    static QHash<QString, Location> set;
    return set;
}

// Packs a code into a number with two decimal digits per letter, which works because "A" to "Z"
// are 65 to 90. "me" becomes "ME", then 77 * 100 + 69 = 7769. The result serves as the country's
// id in the database.
int BookingComCrawler::countryNumber(const QString &code)
{
    int number = 0;
    for (const QChar c : code.toUpper()) {
        const int u = c.unicode();
        number = number * 100 + (u < 128 ? u : u < 256 ? u - 256 : 0);
    }
    return number;
}

// Reverses countryNumber for letter codes: 7769 gives 69 "E" and leaves 77, which gives "M" and
// leaves 0. The loop ends once the rest is below 65, the value of "A".
QString BookingComCrawler::countryCode(int number)
{
    QString code;
    int rest = number;
    do {
        code.prepend(QChar(rest % 100));
        rest /= 100;
    } while (rest > 64);
    return code;
}

QString BookingComCrawler::locationKey(const Location &location)
{
    // Type, country and code together identify a location, so a city and a hotel with the same
    // code stay apart. Type H, country 7769 and code "splendid" give "HMEsplendid".
    return QChar(location.type) + countryCode(location.countryId).toUpper() + location.code;
}

QByteArray BookingComCrawler::page(const QString &url)
{
    return m_pageSource ? m_pageSource(url) : QByteArray();
}

// Writes a location unless its key is known already, either from an earlier save or from
// loadLocations. In that case the database row is left untouched.
void BookingComCrawler::saveLocation(Location location)
{
    const QString key = locationKey(location);
    if (locations().contains(key))
        return;
    // Taken first, so a row that fails is not tried again in this process.
    locations().insert(key, location);
    // For a row that exists already, LAST_INSERT_ID(id) makes the database report that row's id as
    // the insert id.
    QSqlQuery query = sqlQuery();
    query.prepare(QStringLiteral(
        "INSERT INTO `hotel_crawler`.`location` (`type`, `code`, `country_id`, `name`, `group`, `latitude`, `longitude`) "
        "VALUES (?, ?, ?, ?, ?, ?, ?) ON DUPLICATE KEY UPDATE id = LAST_INSERT_ID(id), `name` = ?, `group` = ?, "
        "`latitude` = ?, `longitude` = ?"));
    // An unset coordinate is bound as a null double, so the column receives NULL and not 0.
    const QVariant latitude = location.latitude.isValid() ? location.latitude : QVariant(QVariant::Double);
    const QVariant longitude = location.longitude.isValid() ? location.longitude : QVariant(QVariant::Double);
    // Binding is by position: seven values for the INSERT, then name, group and both coordinates
    // once more for the UPDATE. A change to the statement has to be matched here.
    for (const QVariant &value : {QVariant(int(location.type)), QVariant(location.code), QVariant(location.countryId),
                                  QVariant(location.name), QVariant(location.group), latitude, longitude,
                                  QVariant(location.name), QVariant(location.group), latitude, longitude})
        query.addBindValue(value);
    if (!execQuery(query)) {
        qCritical().noquote() << sqlError(query);
        return;
    }
    location.id = query.lastInsertId().toInt();
}

// Saves a location for each readable link that starts with `marker` and returns their number,
// repeated links included. `groupOf` gets the offset of the name's end and may look backwards in
// the page for a heading. An empty `countryCode` means that each link's own country is used.
// `after`, if given, runs once the location is saved.
int BookingComCrawler::crawlLinks(const QByteArray &page, const QByteArray &marker, int pathWord, char type,
                                  const std::function<QString(int)> &groupOf, const QString &countryCode,
                                  const std::function<void(const QByteArray &)> &after)
{
    int count = 0;
    int from = 0;
    for (;;) {
        const int p = page.indexOf(marker, from);
        if (p < 0)
            break;
        Link link;
        if (!readLink(page, p, pathWord, &link)) {
            // Moves past the marker, as searching from the same offset would find this link
            // forever.
            from = p + marker.size();
            continue;
        }
        ++count;
        Location location;
        location.type = type;
        location.countryId = countryNumber(countryCode.isEmpty() ? QString::fromUtf8(link.country) : countryCode);
        location.code = QString::fromUtf8(link.code);
        location.name = QString::fromUtf8(link.name);
        location.group = groupOf(link.nameEnd);
        saveLocation(location);
        if (after)
            after(link.text);
        from = link.nameEnd;
    }
    return count;
}

void BookingComCrawler::crawlEarth(QString url)
{
    if (url.isEmpty())
        url = m_site + QStringLiteral("/destination.html");
    // Loaded before the walk, so that getContinent and checkCountry recognise existing rows and do
    // not insert them a second time.
    loadContinents();
    loadCountries();
    loadFacilities();
    m_bytesRead = 0;
    const QByteArray index = page(url);
    m_countriesFound = m_citiesFound = m_hotelsFound = m_hotelsParsed = 0;
    m_bytesRead += index.size();

    const QByteArray marker = QByteArrayLiteral("flatList\">");
    const QByteArray countryMarker = QByteArrayLiteral("/destination/country/");
    for (int p = index.indexOf(marker); p >= 0; p = index.indexOf(marker, p + marker.size())) {
        const int q = p + marker.size();
        // The continent's name is in the last <h4> heading before its list, hence the backward
        // search. Without a complete heading the name stays empty.
        const int open = index.lastIndexOf("<h4>", q);
        const int close = index.lastIndexOf("</h4>", q);
        const QString continent = open >= 0 && close > open ? QString::fromUtf8(index.mid(open + 4, close - open - 4)) : QString();
        m_continentId = getContinent(continent);
        // The list reaches to the next "<div", or to the end of the page if there is none.
        const int blockEnd = index.indexOf("<div", q);
        const QByteArray block = index.mid(q, blockEnd < 0 ? -1 : blockEnd - q);

        for (int c = block.indexOf(countryMarker); c >= 0;) {
            ++m_countriesFound;
            const QString code = QString::fromUtf8(block.mid(c + countryMarker.size(), 2));
            const int quote = block.indexOf('"', c);
            if (quote < 0)
                break;
            const QByteArray link = block.mid(c, quote - c);
            const int lt = block.indexOf('<', quote + 2);
            // The 2 skips the quote and the ">" after it: in
            // /destination/country/me.html">Montenegro< the code is "me" and the name
            // "Montenegro".
            const QString name = QString::fromUtf8(block.mid(quote + 2, lt < 0 ? -1 : lt - quote - 2));
            checkCountry(code, name, m_continentId);
            qDebug().noquote() << objectName() << "prepoznat link za drzavu" << name << m_site + QString::fromUtf8(link);

            Location location;
            location.type = 'D';
            location.name = name;
            location.code = code;
            location.countryId = countryNumber(code);
            location.group = continent;
            const QByteArray countryPage = page(m_site + QStringLiteral("/country/") + code + QStringLiteral(".html"));
            const int box = countryPage.indexOf("b_map_google_bounding_box");
            if (box < 0) {
                qCritical().noquote() << location.name << "nisu pronadjene koordinate";
            } else {
                const int first = countryPage.indexOf('\'', box);
                const int second = first < 0 ? -1 : countryPage.indexOf('\'', first + 1);
                const QByteArray corners = second < 0 ? QByteArray() : countryPage.mid(first + 1, second - first - 1);
                if (corners.split(',').size() != 4)
                    qCritical().noquote() << location.name << "pogresne koordinate";
            }
            // The country is saved before crawlCountry goes on to its cities, regions, airports
            // and landmarks.
            saveLocation(location);
            crawlCountry(code);
            // Goes on from the closing quote, which lies behind the current marker, so each round
            // moves forward.
            c = block.indexOf(countryMarker, quote);
        }
    }
    qDebug().noquote() << objectName() << "Prepoznato ukupno " << m_countriesFound << " drzava, " << m_citiesFound
                       << "gradova, " << m_hotelsParsed << "/" << m_hotelsFound << " hotela, " << m_bytesRead
                       << "podataka";
    listFacilities();
}

// Saves a country's cities, regions and airports from one page and its landmarks from another.
// Each city is walked as soon as its link is saved, so the hotels of one city are stored before
// the next city is looked at.
void BookingComCrawler::crawlCountry(QString code)
{
    const QByteArray destinations = page(m_site + QStringLiteral("/destination/country/") + code + QStringLiteral(".html"));
    m_bytesRead += destinations.size();
    m_timer.start();
    // Makes a group function that gives the same text for each link. The inner lambda holds its
    // own copy of the text, so it does not depend on the temporary passed in.
    const auto fixed = [](const QString &group) { return [group](int) { return group; }; };

    // The number after each marker is the length of its path: "/destination/city/" has 18
    // characters, and the country code follows them.
    const int cities = crawlLinks(destinations, "/destination/city/", 18, 'G', fixed(QStringLiteral("City")), code,
                                  [this](const QByteArray &link) { crawlCity(m_site + QString::fromUtf8(link)); });
    qDebug().noquote() << objectName() << "Prepoznato Gradova " << code << cities << "(" << m_timer.elapsed() << "ms)";
    m_citiesFound += cities;
    m_timer.restart();

    // A region's group is the heading it is listed under, up to " in ".
    const auto regionGroup = [&destinations](int nameEnd) {
        // Works backwards from the link: the heading's end, the " in " before it, then the "> "
        // before that. "<h3> Regions in Montenegro</h3>" gives "Regions"; if one of the three is
        // not found, the group is empty.
        const int heading = destinations.lastIndexOf("</h3>", nameEnd);
        const int in = heading < 0 ? -1 : destinations.lastIndexOf(" in ", heading);
        const int gt = in < 0 ? -1 : destinations.lastIndexOf("> ", in);
        return gt < 0 ? QString() : QString::fromUtf8(destinations.mid(gt + 2, in - gt - 2));
    };
    const int regions = crawlLinks(destinations, "/region/", 8, 'R', regionGroup, code);
    qDebug().noquote() << objectName() << "Prepoznato regiona " << code << regions << "(" << m_timer.elapsed() << "ms)";
    m_timer.restart();

    const int airports = crawlLinks(destinations, "/airport/", 9, 'A', fixed(QStringLiteral("Airport")), code);
    qDebug().noquote() << objectName() << "Prepoznato Aerodroma " << code << airports << "(" << m_timer.elapsed() << "ms)";

    const QByteArray landmarks = page(m_site + QStringLiteral("/destination/landmark/") + code + QStringLiteral(".html"));
    m_timer.restart();
    // A landmark's group is the last bold text before its name ends.
    const auto boldGroup = [&landmarks](int nameEnd) {
        const int open = landmarks.lastIndexOf("<b>", nameEnd);
        const int close = landmarks.lastIndexOf("</b>", nameEnd);
        // If the last "<b>" comes after the last "</b>", the bold text is not closed yet and the
        // group stays empty.
        return open < 0 || close < open ? QString() : QString::fromUtf8(landmarks.mid(open + 3, close - open - 3));
    };
    // The marker contains the country code, so landmark links of other countries are passed over.
    // The path length is still 10, as the code begins right after "/landmark/".
    const int count = crawlLinks(landmarks, "/landmark/" + code.toUtf8() + "/", 10, 'Z', boldGroup, code);
    qDebug().noquote() << objectName() << "Prepoznato znamenitosti " << code << count << "(" << m_timer.elapsed() << "ms)";
}

void BookingComCrawler::crawlCity(QString url)
{
    const QByteArray city = page(url);
    m_bytesRead += city.size();
    const auto fixed = [](const QString &group) { return [group](int) { return group; }; };
    m_timer.restart();
    // No country code is passed for the links of a city page, so each location takes the country
    // from its own link.
    const int places = crawlLinks(city, "/place/", 7, 'M', fixed(QStringLiteral("Places")));
    qDebug().noquote() << objectName() << "Prepoznato Mjesta " << places << "(" << m_timer.elapsed() << "ms)";
    m_timer.restart();
    const int districts = crawlLinks(city, "/district/", 10, 'O', fixed(QStringLiteral("Districts")));
    qDebug().noquote() << objectName() << "Prepoznato Distrikta " << districts << "(" << m_timer.elapsed() << "ms)";
    m_timer.restart();
    const int hotels = crawlLinks(city, "/hotel/", 7, 'H', fixed(QStringLiteral("Hotels")));
    qDebug().noquote() << objectName() << "Prepoznato Hotela " << hotels << "(" << m_timer.elapsed() << "ms)";
    m_hotelsFound += hotels;
}

void BookingComCrawler::crawlHotel(QString url)
{
    const QByteArray hotel = page(url);
    m_bytesRead += hotel.size();
    parseHotel(hotel);
}

void BookingComCrawler::parseHotel(QByteArray data)
{
    // This script assignment is what marks a hotel page. Other pages are ignored and do not count
    // as parsed.
    if (!data.contains("hotel_name = '"))
        return;
    ++m_hotelsParsed;
    crawlFacilities(data);
}

// Finds each facilities section and passes on the part from the end of its opening tag to the
// "</div>" after its list. A section that is cut short ends the search, since its end cannot be
// found.
void BookingComCrawler::crawlFacilities(QByteArray data)
{
    const QByteArray marker = QByteArrayLiteral("facilitiesChecklistSection");
    for (int p = data.indexOf(marker); p >= 0;) {
        const int gt = data.indexOf('>', p);
        const int ul = gt < 0 ? -1 : data.indexOf("<ul>", gt);
        const int ulEnd = ul < 0 ? -1 : data.indexOf("</ul>", ul);
        const int end = ulEnd < 0 ? -1 : data.indexOf("</div>", ulEnd);
        if (end < 0)
            break;
        crawlFacilityGroup(data.mid(gt + 1, end - gt - 1));
        p = data.indexOf(marker, end);
    }
}

// Reads one group: the <h5> heading is its name and each list item a facility.
// "<h5>Food</h5><ul><li><b>Bar</b></li></ul>" leads to checkFacility with "Food" and "Bar".
// Without a heading the group name is empty; without a complete list nothing is added.
void BookingComCrawler::crawlFacilityGroup(QByteArray data)
{
    const int h5 = data.indexOf("<h5>");
    const int h5End = h5 < 0 ? -1 : data.indexOf("</h5>", h5);
    const QString group = h5End < 0 ? QString() : QString::fromUtf8(data.mid(h5 + 4, h5End - h5 - 4));
    const int ul = data.indexOf("<ul>");
    const int ulEnd = data.indexOf("</ul>");
    if (ul < 0 || ulEnd < ul)
        return;
    const QByteArray list = data.mid(ul + 4, ulEnd - ul - 4);
    for (int from = 0;;) {
        // The search leaves out the closing bracket, so items with attributes are found as well.
        const int li = list.indexOf("<li", from);
        const int gt = li < 0 ? -1 : list.indexOf('>', li);
        const int end = gt < 0 ? -1 : list.indexOf("</li>", gt);
        if (end < 0)
            break;
        QByteArray item = list.mid(gt + 1, end - gt - 1);
        from = end;
        // Tags out; a "<" that no ">" closes ends the text there.
        for (int lt = item.indexOf('<'); lt >= 0; lt = item.indexOf('<', lt)) {
            const int close = item.indexOf('>', lt);
            if (close < 0) {
                item.truncate(lt);
                break;
            }
            // Removing the tag moves the following text to `lt`, so the next search starts at the
            // same offset.
            item.remove(lt, close - lt + 1);
        }
        // The second pass is needed because one pass only halves a run of spaces: four become two,
        // then one.
        item.replace('"', ' ').replace('\n', ' ').replace("  ", " ").replace("  ", " ");
        checkFacility(group, QString::fromUtf8(item.trimmed()));
    }
}

void BookingComCrawler::checkFacility(QString group, QString name)
{
    const QString key = group + QLatin1Char(':') + name;
    // A name not yet in the map is entered with 0, while one loaded from the table keeps its row
    // id. The list that listFacilities logs therefore shows new names with 0.
    if (!m_facilities.contains(key))
        m_facilities.insert(key, 0);
}

void BookingComCrawler::listFacilities()
{
    for (auto it = m_facilities.cbegin(); it != m_facilities.cend(); ++it)
        qDebug().noquote() << objectName() << it.key() << " #" << it.value();
}

void BookingComCrawler::crawlHotelLocation(QByteArray data)
{
    Q_UNUSED(data)
}

void BookingComCrawler::crawlCountryCities(QString code, QByteArray *data)
{
    Q_UNUSED(code)
    Q_UNUSED(data)
}

void BookingComCrawler::crawlPage(QString url)
{
    Q_UNUSED(url)
}

// Returns the id of a continent and inserts a row for a name not seen before. After a failed
// insert it returns 0 and remembers nothing, so the next call with this name tries again.
int BookingComCrawler::getContinent(QString name)
{
    if (m_continents.contains(name))
        return m_continents.value(name);
    QSqlQuery query = sqlQuery();
    query.prepare(QStringLiteral("INSERT INTO continent (name) VALUES (?)"));
    query.addBindValue(name);
    if (!execQuery(query)) {
        qCritical().noquote() << objectName() << sqlError(query);
        return 0;
    }
    const int id = query.lastInsertId().toInt();
    m_continents.insert(name, id);
    return id;
}

// Returns the id of a country and inserts it if its code is unknown; name and continent matter
// only for that insert. A failure gives 0 and is not remembered.
int BookingComCrawler::checkCountry(QString code, QString name, int continent_id)
{
    if (m_codes.contains(code))
        return m_codes.value(code);
    QSqlQuery query = sqlQuery();
    query.prepare(QStringLiteral("INSERT INTO country (id, code, name, continent_id) VALUES (?, ?, ?, ?)"));
    // The id is computed from the code, so it equals the countryId stored with locations and no
    // lookup is needed to link the two.
    query.addBindValue(countryNumber(code));
    query.addBindValue(code);
    query.addBindValue(name);
    query.addBindValue(continent_id);
    if (!execQuery(query)) {
        qCritical().noquote() << objectName() << sqlError(query);
        return 0;
    }
    // The id is given, not generated: the driver reports it back as the insert id.
    const QVariant inserted = query.lastInsertId();
    const int id = inserted.isValid() && inserted.toInt() != 0 ? inserted.toInt() : countryNumber(code);
    m_codes.insert(code, id);
    return id;
}

void BookingComCrawler::loadContinents()
{
    m_continents.clear();
    QSqlQuery query = sqlQuery(QStringLiteral("select id, name FROM continent"));
    int rows = 0;
    // A query that failed has no rows, so it ends like an empty table, with an empty map and 0 in
    // the log.
    while (query.next()) {
        m_continents.insert(query.value(1).toString(), query.value(0).toInt());
        ++rows;
    }
    qDebug().noquote() << objectName() << rows << " continents loaded";
}

void BookingComCrawler::loadCountries()
{
    m_codes.clear();
    QSqlQuery query = sqlQuery(QStringLiteral("select id, name, code, continent_id FROM country"));
    int rows = 0;
    while (query.next()) {
        // Keyed by code, the form in which checkCountry looks a country up.
        m_codes.insert(query.value(2).toString(), query.value(0).toInt());
        ++rows;
    }
    qDebug().noquote() << objectName() << rows << " countries loaded";
}

void BookingComCrawler::loadCities()
{
    QSqlQuery query = sqlQuery(QStringLiteral("select id, name, code FROM city"));
    int rows = 0;
    while (query.next()) {
        m_codes.insert(query.value(2).toString(), query.value(0).toInt());
        ++rows;
    }
    qDebug().noquote() << objectName() << rows;
}

void BookingComCrawler::loadFacilities()
{
    m_facilities.clear();
    QSqlQuery query = sqlQuery(QStringLiteral("select id, booking_name FROM facility"));
    int rows = 0;
    while (query.next()) {
        m_facilities.insert(query.value(1).toString(), query.value(0).toInt());
        ++rows;
    }
    qDebug().noquote() << objectName() << rows << " facilities loaded";
}

// Fills the shared set from the database. Run before a crawl, it makes saveLocation skip the
// locations that are already stored. Coordinates are not read.
void BookingComCrawler::loadLocations()
{
    QElapsedTimer timer;
    timer.start();
    qDebug().noquote() << objectName() << "Loading locations...";
    QSqlQuery query = sqlQuery(QStringLiteral("select `id`, `type`, `country_id`, `name`, `code`, `group` FROM location"));
    int rows = 0;
    QList<Location> loaded;
    while (query.next()) {
        Location location;
        location.id = query.value(0).toInt();
        // The type is stored as the number of its character, as saveLocation binds it: 72 is read
        // back as "H".
        location.type = char(query.value(1).toInt());
        location.countryId = query.value(2).toInt();
        location.name = query.value(3).toString();
        location.code = query.value(4).toString();
        location.group = query.value(5).toString();
        loaded.append(location);
        ++rows;
    }
    qDebug().noquote() << objectName() << "Query executed..." << rows << timer.elapsed() << "ms";
    timer.restart();
    // The keys are built after all rows are read, so the log shows the time of the query and that
    // of the indexing separately.
    for (const Location &location : qAsConst(loaded))
        locations().insert(locationKey(location), location);
    qDebug().noquote() << objectName() << "Loaded locations..." << timer.elapsed() << "ms";
}

// Counts the hotel rows by stepping through them and logs the result; no hotel is kept in memory.
void BookingComCrawler::loadHotels()
{
    qDebug().noquote() << objectName() << "Loading hotels...";
    QSqlQuery query = sqlQuery();
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select * from hotel"))) {
        qCritical().noquote() << objectName() << sqlError(query);
        return;
    }
    // The row count of a forward-only result is known only at its end.
    qint64 n = 0;
    while (query.next())
        ++n;
    int logged = 0;
    // Logs the remaining percentage each time it changes: with 4 rows, 75, 50, 25 and 0. With no
    // rows the loop does not run, so there is no division by zero.
    for (qint64 k = 1; k <= n; ++k) {
        const int percent = int(100 * k / n);
        if (percent != logged) {
            logged = percent;
            qDebug().noquote() << objectName() << "Loading hotels..." << 100 - percent;
        }
    }
    qDebug().noquote() << objectName() << n << "Hotels found";
}

// Reads the cached pages in batches of 1000 and unpacks each one. With `parse` set, pages whose
// address contains "/hotel/" also go to parseHotel. A failed query ends the run, while a page that
// unpacks to nothing is logged and skipped.
void BookingComCrawler::readCache(bool parse)
{
    qDebug().noquote() << objectName() << "Loading cache...";
    qint64 total = 0;
    for (qint64 offset = 0;; offset += 1000) {
        QSqlQuery query = sqlQuery();
        query.setForwardOnly(true);
        // The inner query picks the 1000 ids first and the join then fetches their data, so the
        // large page contents are not read for rows that the offset skips.
        query.prepare(QStringLiteral("SELECT id, data, url FROM (SELECT id AS tmpid FROM cache ORDER BY id LIMIT 1000 OFFSET %1) tmp "
                                     "JOIN cache on id = tmp.tmpid ORDER BY id")
                          .arg(offset));
        const bool ok = execQuery(query);
        qDebug().noquote() << objectName() << "Loaded objects..." << total;
        if (!ok) {
            qCritical().noquote() << objectName() << sqlError(query);
            break;
        }
        int rows = 0;
        while (query.next()) {
            // Counted before the page is checked, because a batch with 0 rows ends the loop; a
            // batch of nothing but empty pages must not look like the end of the table.
            ++rows;
            const QString url = query.value(2).toString();
            bool unpacked = false;
            QString error;
            const QByteArray data = WebSocket::uncompress(query.value(1).toByteArray(), maxPageSize, &unpacked, &error);
            if (data.isEmpty()) {
                qCritical().noquote() << objectName() << "!Empty " << url;
                continue;
            }
            if (parse && url.contains(QLatin1String("/hotel/")))
                parseHotel(data);
        }
        total += rows;
        // 2500 rows take four queries: two full batches, one of 500 rows and an empty one that
        // ends the loop.
        if (rows == 0)
            break;
    }
    qDebug().noquote() << objectName() << total << "Links found";
}

void BookingComCrawler::parseCache()
{
    // The facilities found stay in m_facilities and are added to what it already holds, as nothing
    // on this path clears it or the count of parsed hotels.
    readCache(true);
}

void BookingComCrawler::findAllLinkTypes()
{
    // Without parsing, the pass still unpacks each page, so its result is the log of empty pages
    // and the total.
    readCache(false);
}
