#pragma once

#include "DocumentModel.h"

// The open presence documents of a centre: one per subject inside an
// area, from its first granted entry until a granted exit closes it. A
// closed document leaves the model at once, so a later entry of the same
// subject always starts a new document.
class PresenceModel : public DocumentModel
{
    Q_OBJECT

public:
    // The one document type presence documents carry, when they are
    // created and when they are loaded again after a restart.
    static constexpr int presenceTypeId = 7;

    explicit PresenceModel(QObject *parent = nullptr);
    ~PresenceModel() override;

    // The subject's open presence document, or null.
    Document *customerPresence(int subjectId) const;
    // How many open presence documents are located in the area.
    int occupied(int areaId) const;
    // A new open presence document (not saved) of the subject, a child of
    // parent; the one place that sets what a presence document carries.
    static Document *createPresence(QObject *parent, int subjectId, int locationId, const QDateTime &issued,
                                    const QString &type);

    // Closes a presence document: status "ok", its number and code. Its
    // numbering needs an issuing subject: the area it was opened in, else
    // the area being left.
    static bool closePresence(Document *document, int leftAreaId);

public slots:
    // The open presence documents of the active mask, newest first.
    bool load();
};
