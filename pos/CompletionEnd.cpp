/*
 * Runs a callback at the end of a document's completion, on the core's signal or on the return of
 * completeDocument(), whichever comes first. end() zeroes m_press, which makes the later of the
 * two do nothing.
 */
#include "CompletionEnd.h"

#include "Document.h"
#include "PosCore.h"

CompletionEnd::CompletionEnd(QObject *parent)
    : QObject(parent)
{
}

void CompletionEnd::complete(PosCore *core, Document *document, const std::function<void(Document *, bool)> &ended)
{
    const quint64 press = ++m_presses;
    m_press = press;
    m_document = document;
    m_ended = ended;
    disconnect(m_connection);
    m_connection = connect(core, &PosCore::documentCompleted, this, [this, press](Document *done, bool ok) {
        if (m_press == press && done == m_document.data())
            end(ok);
    });
    const bool ok = core->completeDocument(document);
    // Ended without the completion's word (refused before it began).
    if (m_press == press)
        end(ok);
}

void CompletionEnd::end(bool ok)
{
    disconnect(m_connection);
    m_press = 0;
    Document *document = m_document;
    m_document = nullptr;
    // Copied and cleared before the call, so the callback may start another complete() without its
    // new state being wiped.
    const std::function<void(Document *, bool)> ended = m_ended;
    m_ended = nullptr;
    ended(document, ok);
}
