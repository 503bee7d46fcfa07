#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>

class Document;
class PosCore;

// A sales screen's wait for the completion of the sale it closes: it asks
// the core to complete the document and hears of the end once, from the
// core's documentCompleted or, for a completion refused before it began,
// from completeDocument's return. The core tells the end from the
// fiscalizer's answer, which another window's event loop may deliver long
// before completeDocument returns to the screen: the screen goes on from
// that, not from the return.
class CompletionEnd : public QObject
{
    Q_OBJECT

public:
    explicit CompletionEnd(QObject *parent = nullptr);

    // `ended` runs once with the document (null: it went meanwhile) and
    // completeDocument's outcome. A completion begun while another one runs
    // replaces it: the earlier one's end is not told.
    void complete(PosCore *core, Document *document, const std::function<void(Document *, bool)> &ended);

private:
    void end(bool ok);

    quint64 m_press = 0;
    quint64 m_presses = 0;
    QPointer<Document> m_document;
    std::function<void(Document *, bool)> m_ended;
    QMetaObject::Connection m_connection;
};
