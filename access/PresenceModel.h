#pragma once

#include "DocumentModel.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>

// The open presence documents of a centre: one per subject inside an
// area, from its first granted entry until a granted exit closes it. A
// closed document leaves the model at once, so a later entry of the same
// subject always starts a new document.
//
// Its six columns are what the presence views and the location map show:
// whether this station may edit the location, the id, the location with
// its icon, the entry time, the vehicle and the subject present.
class PresenceModel : public DocumentModel
{
    Q_OBJECT
    // Codes of the locations this user or station may edit, joined with ",".
    Q_PROPERTY(QString editLocations READ editLocationsText WRITE setEditLocations NOTIFY editLocationsChanged)

public:
    // The one document type presence documents carry, when they are
    // created and when they are loaded again after a restart.
    static constexpr int presenceTypeId = 7;

    explicit PresenceModel(QObject *parent = nullptr);
    ~PresenceModel() override;

    // The subject's open presence document, or null.
    Q_INVOKABLE Document *customerPresence(int subjectId) const;
    // A document comes into the model, leaves it or moves to another area,
    // keeping the indexes up to date where addRow and removeRow would drop
    // them and a plain setLocationId would leave them stale.
    void addPresence(Document *document);
    void removePresence(Document *document);
    void relocate(Document *document, int locationId);
    // How many open presence documents are located in the area.
    Q_INVOKABLE int occupied(int areaId) const;
    // A new open presence document (not saved) of the subject, a child of
    // parent; the one place that sets what a presence document carries.
    // It is a Presence, so its driver, vehicle and trailer can be asked.
    static Document *createPresence(QObject *parent, int subjectId, int locationId, const QDateTime &issued,
                                    const QString &type);

    // Closes a presence document: status "ok", its number and code. Its
    // numbering needs an issuing subject: the area it was opened in, else
    // the area being left.
    static bool closePresence(Document *document, int leftAreaId);
    // The same inside the caller's open transaction on db, so that the
    // number is drawn in the write that stores the closed document.
    static bool closePresenceInTransaction(Document *document, int leftAreaId, const QSqlDatabase &db);

    QStringList editLocations() const { return m_editLocations; }
    QString editLocationsText() const { return m_editLocations.join(QLatin1Char(',')); }
    // The location icon resource of a document's location ("" for none):
    // a star where this station edits, else a box, in the colour the
    // location's property names.
    QString locationIconPath(const Document *document) const;

signals:
    void editLocationsChanged(QString editLocations);

public slots:
    // The open presence documents of the active mask, newest first.
    bool load();
    // Split at "," as given: empty parts stay, nothing is trimmed.
    void setEditLocations(QString editLocations);
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    bool editsLocation(const Document *document) const;

    QStringList m_editLocations;

    void dropIndex()
    {
        m_indexed = false;
        m_counted = false;
    }
    void countAll() const;
    // Counts the document again where it stands now (not at all once it
    // is closed or out of the model).
    void recount(const Document *document);
    void forget(const Document *document);

    // The documents by customer, in row order: every passage asks for its
    // subject's document, and a walk over all open documents grows with
    // the people inside. Built on demand, dropped whenever rows come, go
    // or change through the model; a found document is checked again.
    mutable QHash<int, QList<Document *>> m_byCustomer;
    mutable bool m_indexed = false;
    // The open documents per area, and the area each one is counted in; the
    // same life as the index of customers, and moved by relocate.
    mutable QHash<int, int> m_occupied;
    mutable QHash<const Document *, int> m_countedIn;
    mutable bool m_counted = false;
};
