#include "LogOnly.h"

#include <QMutex>
#include <QMutexLocker>
#include <QVector>

#include <algorithm>
#include <cstring>

namespace {

const char logOnlyCategoryName[] = "pelkari.logonly";

// A copy of a QString shares its characters with the original, and so does
// every copy a signal makes for its receivers, queued ones included. The
// mark is those shared characters: while the list below holds them, no
// other text can be given the same memory. A mark that nobody else holds
// any more has reached every receiver and goes; the bound keeps the list
// small where texts are kept for long (the log page keeps its last ones).
//
// Messages come until the very end of the process, so the list is made
// once and never freed.
struct Marks {
    QMutex lock;
    QVector<QString> texts;
};

constexpr int mostMarks = 1024;

Marks &marks()
{
    static Marks *const made = new Marks;
    return *made;
}

} // namespace

Q_LOGGING_CATEGORY(logOnly, logOnlyCategoryName)

bool isLogOnly(const char *category)
{
    return category && std::strcmp(category, logOnlyCategoryName) == 0;
}

void markLogOnly(const QString &text)
{
    // Every empty text shares one block of memory: it cannot be told apart.
    if (text.isEmpty())
        return;
    Marks &m = marks();
    QMutexLocker lock(&m.lock);
    m.texts.erase(std::remove_if(m.texts.begin(), m.texts.end(), [](const QString &held) { return held.isDetached(); }),
                  m.texts.end());
    if (m.texts.size() >= mostMarks)
        m.texts.removeFirst();
    m.texts.append(text);
}

bool isMarkedLogOnly(const QString &text)
{
    if (text.isEmpty())
        return false;
    Marks &m = marks();
    QMutexLocker lock(&m.lock);
    const QChar *characters = text.constData();
    return std::any_of(m.texts.cbegin(), m.texts.cend(),
                       [characters](const QString &held) { return held.constData() == characters; });
}
