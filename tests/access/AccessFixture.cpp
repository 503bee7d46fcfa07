/*
 * Fills a test database with a small site and gives tests one access centre on it. The constructor
 * adds the rows and then drops the process-wide subject, graph and card models, so that none keeps
 * rows from before. graph() stores a row and reloads the graph model, while center() and
 * dropCenter() manage the centre's life within the fixture's.
 */
#include "AccessFixture.h"

#include "AccessCenter.h"
#include "CardModel.h"
#include "OpenDocumentModel.h"
#include "PresenceModel.h"
#include "SubjectGraphModel.h"
#include "SubjectModel.h"

namespace {

// The group rows form a chain: 101 is a child of 110 and 110 of 111, so Boris belongs to "Svi"
// only through "Zaposleni". The card dates are fixed, so card 4 counts as not yet valid only until
// 2030 begins.
const char *const siteData = R"(
INSERT INTO subject (id, name, code) VALUES (100, 'Ana', 'P100');
INSERT INTO subject (id, name, code, status) VALUES (101, 'Boris', 'P101', 'active');
INSERT INTO subject (id, name, code, status) VALUES (102, 'Ceca', 'P102', 'neaktivan');
INSERT INTO subject (id, name, code) VALUES (103, 'Dejan', 'P103');
INSERT INTO subject (id, name, code) VALUES (110, 'Zaposleni', 'G110');
INSERT INTO subject (id, name, code) VALUES (111, 'Svi', 'G111');
INSERT INTO subject (id, name, code) VALUES (120, 'Parking', 'A1');
INSERT INTO subject (id, name, code) VALUES (121, 'Hala', 'A2');
INSERT INTO subject (id, name, code) VALUES (130, 'Ulaz', 'C1');
INSERT INTO subject (id, name, code) VALUES (131, 'Izlaz', 'C2');
INSERT INTO subject_graph (id, layer, parent_id, child_id, name, weight) VALUES (800, 'group', 110, 101, 'clan', 0);
INSERT INTO subject_graph (id, layer, parent_id, child_id, name, weight) VALUES (801, 'group', 111, 110, 'clan', 0);
INSERT INTO subject_graph (id, layer, parent_id, child_id, name, weight) VALUES (900, 'ingress', 121, 130, 'Hala', 3);
INSERT INTO subject_graph (id, layer, parent_id, child_id, name, weight) VALUES (901, 'ingress', 120, 130, 'Parking', 0);
INSERT INTO card (id, subject_id, code, type) VALUES (1, 100, 'A100', 'mifare');
INSERT INTO card (id, code, type) VALUES (2, 'NOHOLDER', 'mifare');
INSERT INTO card (id, subject_id, code, type, valid_until) VALUES (3, 100, 'OLD100', 'mifare', '2020-01-01 00:00:00');
INSERT INTO card (id, subject_id, code, type, valid_from) VALUES (4, 100, 'NEW100', 'mifare', '2030-01-01 00:00:00');
INSERT INTO card (id, subject_id, code, type) VALUES (5, 101, 'B101', 'mifare');
INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, code, report, fiscal, sync) VALUES (7, 'Prisustvo', 'presence', NULL, 1, 0, 0, 0, 0, 7, 0, 0, 0)
)";

} // namespace

AccessFixture::AccessFixture(DbFixture::Engine engine)
    : DocumentFixture(engine)
{
    // m_valid stays false when the base fixture fails, so isValid() covers both steps.
    if (!DocumentFixture::isValid())
        return;
    m_valid = exec(QString::fromUtf8(siteData));
    // The models are read after the rows exist.
    delete SubjectModel::existing();
    delete SubjectGraphModel::existing();
    delete CardModel::existing();
}

AccessFixture::~AccessFixture()
{
    // Runs before the base destructor, so the centre goes while the document fixture still exists.
    dropCenter();
}

bool AccessFixture::graph(const QString &layer, int parent, int child, const QString &name, int weight)
{
    // layer and name are pasted between quotes and must hold no apostrophe. rule(120, 100) arrives
    // here as layer "access", parent 120, child 100, name "uvijek" and weight 0.
    const bool stored = exec(QStringLiteral("INSERT INTO subject_graph (layer, parent_id, child_id, name, weight) "
                                            "VALUES ('%1', %2, %3, '%4', %5)")
                                 .arg(layer)
                                 .arg(parent)
                                 .arg(child)
                                 .arg(name)
                                 .arg(weight));
    SubjectGraphModel::instance()->load();
    return stored;
}

bool AccessFixture::clearEvents()
{
    // No centre is made just to be cleared; type 7 below is the presence document type from
    // siteData.
    if (m_center)
        m_center->clearPresence();
    return exec(QStringLiteral("DELETE FROM access; DELETE FROM document WHERE type_id = 7"));
}

AccessCenter *AccessFixture::center()
{
    if (!m_center)
        m_center = new AccessCenter;
    return m_center;
}

void AccessFixture::dropCenter()
{
    delete m_center;
    // With null here, a later center() makes a new centre and the destructor's call deletes
    // nothing; pointers from earlier calls are dead.
    m_center = nullptr;
}
