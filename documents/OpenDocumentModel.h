#pragma once

#include "DocumentModel.h"

#include <QMap>
#include <QPointer>

class QAbstractItemModel;

// The unfinished documents of this installation, one of them current: the
// document the sales screen shows and edits. Documents without value found
// at load, and current documents set aside for one from another screen,
// wait to be taken up again by nextDocument.
//
// The model holds the current and the waiting documents itself (besides
// the rows it observes), so neither is ever a document it let go of.
class OpenDocumentModel : public DocumentModel
{
    Q_OBJECT
    Q_PROPERTY(Document *current READ current WRITE setCurrent NOTIFY currentChanged)

public:
    explicit OpenDocumentModel(QObject *parent = nullptr);
    ~OpenDocumentModel() override;

    Document *current() const { return m_current; }
    void setCurrent(Document *document);
    void setCurrentIndex(int row);
    // Bound condition: the open documents of the active mask that match it.
    void load(const SqlCondition &where);
    const QList<Document *> &waiting() const { return m_waiting; }

    // Models found by name (the presence model of access control).
    static void registerModel(const QString &name, QAbstractItemModel *model);
    static QAbstractItemModel *findModel(const QString &name);
    static void unregisterModel(const QString &name);

signals:
    void currentChanged(Document *document);

public slots:
    // The condition in the fixed text form of DocumentCondition; any other
    // text is refused and loads nothing.
    void load(const QString &where);
    void load();
    bool saveCurrent();
    void newDocument();
    void nextDocument();
    void deleteCurrent();
    void removeCurrent();

private:
    // A stored open document that is what a new one would be: the factory's
    // values (fresh) and nothing added.
    static bool isBlank(const Document *document, const Document &fresh);
    Document *blankDocument() const;
    void addOpenRow(Document *document, bool prepend);
    void hold(Document *document, QObject *holder);
    void letGo(Document *document, QObject *holder);
    void pushWaiting(Document *document, bool front);
    Document *takeWaiting();
    bool dropCurrentRow(bool fromTable);

    Document *m_current = nullptr;
    QList<Document *> m_waiting;
    QObject m_currentHolder;
    QObject m_waitingHolder;
};
