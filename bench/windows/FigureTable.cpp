/*
 * Collects measured values by size, window and figure, reduces repeated rounds to a median and
 * prints them beside a floor and a goal. add() appends each round under a tab-joined key and
 * readFloor() fills a second map with keys of the same form, so print() and goal() find a figure's
 * floor with one lookup. The floor has to be read before print(): the column title, the floor
 * values and the goals relative to it all come from there, and without it those goals are left
 * out. NaN stands for a missing value and a negative time for a timeout.
 */
#include "FigureTable.h"

#include "WindowRound.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

struct Figure {
    const char *name;
    const char *label;
    // "ms", "MB", "rows" or "check" (1 when the action did its whole work).
    const char *unit;
};

// In the order the table lists them for each window.
const Figure figures[] = {
    {"today", "first rows, today", "ms"},
    {"todayRows", "rows, today", "rows"},
    {"open", "first rows", "ms"},
    {"rows", "rows shown", "rows"},
    {"added", "memory added, shown", "MB"},
    {"sort", "sort by a column", "ms"},
    {"sortAll", "sorted over all rows", "check"},
    {"refresh", "refresh", "ms"},
    {"filter", "filter keystroke (slowest)", "ms"},
    {"filterRows", "rows after the filter", "rows"},
    {"next", "next record", "ms"},
    {"firstKey", "first keystroke", "ms"},
    {"keystroke", "keystroke, median", "ms"},
    {"slowestKey", "keystroke, slowest", "ms"},
    {"kept", "memory kept after close", "MB"},
};

// From this many documents on, the 1 s goal of the sales review and the 30 MB goal apply; smaller
// runs print those figures without them.
constexpr int largeSize = 1000000;

QString shown(double value, const QString &unit)
{
    if (std::isnan(value))
        return QStringLiteral("-");
    if (unit == QLatin1String("check"))
        return value >= 0.5 ? QStringLiteral("yes") : QStringLiteral("NO");
    // Tested before the sign: memory can shrink between two readings, so a negative MB figure is
    // printed as a number and not as a timeout.
    if (unit == QLatin1String("MB"))
        return QString::number(value, 'f', 1);
    if (value < 0)
        return QStringLiteral("timeout");
    // The cast drops the fraction, so 12.9 prints as 12.
    return QString::number(qint64(value));
}

} // namespace

QString FigureTable::key(int documents, const QString &window, const QString &figure) const
{
    // The two names go in with one arg() call, so a percent sign in the window's name is not taken
    // for a place marker. A key looks like "1000000<TAB>sales-review<TAB>today"; save() splits it
    // at the tabs again, so no part may contain one.
    return QStringLiteral("%1\t%2\t%3").arg(documents).arg(window, figure);
}

void FigureTable::add(int documents, const QString &window, const QJsonObject &values)
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        // Errors are filed under an empty figure name, which gives one list per window and size
        // that print() looks up the same way.
        if (it.key() == QLatin1String("error"))
            m_errors[key(documents, window, QString())] << it.value().toString();
        else if (it.value().isBool())
            m_rounds[key(documents, window, it.key())] << (it.value().toBool() ? 1.0 : 0.0);
        else
            m_rounds[key(documents, window, it.key())] << it.value().toDouble();
    }
}

void FigureTable::addLoad(int documents, const QString &load)
{
    m_loads[documents] << load;
}

bool FigureTable::readFloor(const QString &file, const QString &label)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Set only once the file is open, so a failed read leaves the earlier label and floor as they
    // were.
    m_floorLabel = label;
    while (!in.atEnd()) {
        const QStringList fields = QString::fromUtf8(in.readLine()).trimmed().split(QLatin1Char('\t'));
        bool number = false;
        // value(3) yields an empty string on a short line, which fails to convert, so such lines
        // are skipped without an index check. A key that occurs twice keeps its last value.
        const double value = fields.value(3).toDouble(&number);
        if (fields.size() == 4 && number)
            m_floor.insert(key(fields.at(0).toInt(), fields.at(1), fields.at(2)), value);
    }
    return true;
}

bool FigureTable::save(const QString &file) const
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        return false;
    QTextStream stream(&out);
    for (auto it = m_rounds.constBegin(); it != m_rounds.constEnd(); ++it) {
        const QStringList parts = it.key().split(QLatin1Char('\t'));
        const double value = median(parts.at(0).toInt(), parts.at(1), parts.at(2));
        // The key already holds three tab-separated fields, so one more tab and the value make the
        // four that readFloor() insists on. A timed-out median is written as a negative number,
        // which goal() later refuses as a floor.
        stream << it.key() << '\t' << QString::number(value, 'g', 10) << '\n';
    }
    return stream.status() == QTextStream::Ok;
}

double FigureTable::median(int documents, const QString &window, const QString &figure) const
{
    QList<double> values = m_rounds.value(key(documents, window, figure));
    if (values.isEmpty())
        return std::nan("");
    // A timed-out round (-1) is the slowest, not the fastest.
    std::sort(values.begin(), values.end(), [](double a, double b) {
        // Exactly one of the two is negative here, and the other one sorts first: rounds of -1, 40
        // and 50 become 40, 50, -1, with a median of 50.
        if ((a < 0) != (b < 0))
            return b < 0;
        return a < b;
    });
    // With an even number of rounds this is the upper of the two middle values: 10, 20, 30, 40
    // gives 30.
    return values.at(values.size() / 2);
}

// The goals: first rows within twice the floor, a sort or a filter
// keystroke under 50 ms, a broad item-search keystroke under 10 ms median,
// under 30 MB added before scrolling and "Pregled prodaje" over today
// under 1 s at a million documents. Rows shown and sorts over every row are
// the work each action had to do.
FigureTable::Goal FigureTable::goal(int documents, const QString &window, const QString &figure, double value) const
{
    Goal goal;
    if (std::isnan(value))
        return goal;
    const bool timedOut = value < 0;
    // Several goals on one figure are all to be met.
    const auto under = [&](double limit, const QString &text) {
        // Reads goal.applies before it is set below: the first goal replaces the text, later ones
        // are joined to it, and one missed goal keeps met false whatever follows.
        goal.text = goal.applies ? goal.text + QStringLiteral(", ") + text : text;
        goal.met = (!goal.applies || goal.met) && !timedOut && value < limit;
        goal.applies = true;
    };
    if (figure == QLatin1String("open") || figure == QLatin1String("today")) {
        const double floor = m_floor.value(key(documents, window, figure), std::nan(""));
        // The added 0.5 turns the strict comparison into "at most twice" for whole milliseconds: a
        // floor of 120 gives 240.5, so 240 meets it and 241 does not. A floor under 1 ms counts as
        // 1, since a floor of 0 would otherwise demand 0. A floor that timed out is no measure and
        // sets no goal.
        if (!std::isnan(floor) && floor >= 0)
            under(2 * std::max(floor, 1.0) + 0.5, QStringLiteral("<= 2x ") + m_floorLabel);
        if (window == QLatin1String("sales-review") && figure == QLatin1String("today") && documents >= largeSize)
            under(1000, QStringLiteral("< 1 s"));
    } else if (figure == QLatin1String("sort") || figure == QLatin1String("filter")) {
        under(50, QStringLiteral("< 50 ms"));
    } else if (figure == QLatin1String("keystroke")) {
        under(10, QStringLiteral("< 10 ms"));
    } else if (figure == QLatin1String("added") && documents >= largeSize) {
        under(30, QStringLiteral("< 30 MB"));
    } else if (figure.endsWith(QLatin1String("Rows")) || figure == QLatin1String("rows")) {
        // The suffix test covers "todayRows" and "filterRows"; it is case-sensitive, so plain
        // "rows" needs its own comparison. These goals are set directly because under() only
        // handles upper limits.
        goal.applies = true;
        goal.text = QStringLiteral("> 0");
        goal.met = value > 0;
    } else if (figure == QLatin1String("sortAll")) {
        goal.applies = true;
        goal.text = QStringLiteral("yes");
        goal.met = value >= 0.5;
    }
    return goal;
}

void FigureTable::print(QTextStream &out, int documents, const QStringList &windows) const
{
    out << "load average (1, 5, 15 min) at each round: " << m_loads.value(documents).join(QStringLiteral(" | ")) << '\n';
    out << QStringLiteral("%1 %2 %3 %4 %5 %6  %7\n")
               .arg(QStringLiteral("window"), -34)
               .arg(QStringLiteral("figure"), -36)
               .arg(QStringLiteral("rounds"), -24)
               .arg(QStringLiteral("median"), 9)
               .arg(m_floorLabel.isEmpty() ? QStringLiteral("floor") : m_floorLabel, 9)
               .arg(QStringLiteral("goal"), -14)
               .arg(QString());
    for (const QString &window : windows) {
        bool first = true;
        // Errors come before the figures, as a window that failed part of the way can still have
        // rounds to list below.
        for (const QString &error : m_errors.value(key(documents, window, QString())))
            out << QStringLiteral("%1 not driven: %2\n").arg(WindowRound::title(window), -34).arg(error);
        for (const Figure &figure : figures) {
            const QString name = QString::fromLatin1(figure.name);
            const QList<double> rounds = m_rounds.value(key(documents, window, name));
            // Skipping figures without rounds keeps NaN out of the median below, and lets each
            // window list only what it measured.
            if (rounds.isEmpty())
                continue;
            const QString unit = QString::fromLatin1(figure.unit);
            QStringList each;
            for (double value : rounds)
                each << shown(value, unit);
            const double middle = median(documents, window, name);
            const Goal held = goal(documents, window, name, middle);
            const QString label = QString::fromLatin1(figure.label)
                + (unit == QLatin1String("ms") || unit == QLatin1String("MB") ? QStringLiteral(" (%1)").arg(unit) : QString());
            // Negative widths align to the left, positive ones to the right. The window's title
            // stands only on its first printed row, and a missing floor goes through shown() as
            // NaN and prints as a dash.
            out << QStringLiteral("%1 %2 %3 %4 %5 %6  %7\n")
                       .arg(first ? WindowRound::title(window) : QString(), -34)
                       .arg(label, -36)
                       .arg(each.join(QLatin1Char(' ')), -24)
                       .arg(shown(middle, unit), 9)
                       .arg(shown(m_floor.value(key(documents, window, name), std::nan("")), unit), 9)
                       .arg(held.applies ? held.text : QString(), -14)
                       .arg(held.applies ? (held.met ? QStringLiteral("met") : QStringLiteral("MISSED")) : QString());
            first = false;
        }
    }
    out.flush();
}
