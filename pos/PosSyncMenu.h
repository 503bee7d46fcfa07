#pragma once

#include "Interfaces.h"

#include <QMenu>
#include <QPointer>

class Document;
class PosSync;
class QToolButton;
class Subject;

// The cashier's handle on the synchronising core: download, upload and
// file download, and the take-over of a server document (estimate,
// invoice, service order, trial) into the document being sold. Also lends
// the main window a tool bar with one button carrying the same actions.
class PosSyncMenu : public QMenu, public ToolBarInterface
{
    Q_OBJECT
    Q_INTERFACES(ToolBarInterface)
    Q_PROPERTY(QString posSync READ posSync WRITE setPosSync NOTIFY posSyncChanged)

public:
    Q_INVOKABLE explicit PosSyncMenu(QWidget *parent);
    Q_INVOKABLE PosSyncMenu();

    QString posSync() const { return m_path; }
    PosSync *core() const { return m_core; }
    QToolBar *createToolBar() override;

signals:
    void posSyncChanged(QString posSync);

public slots:
    void setPosSync(QString posSync);
    void getProinvoice();
    void getInvoice();
    void getService();
    void getTrial();
    void getHistory();
    // The file download of the core, or why there is none.
    void getFiles();

private:
    void build();
    QAction *addMenuAction(const QString &icon, const QString &text, const QString &tip);
    // The id the cashier types; false when the dialog was cancelled.
    bool askId(const QString &okText, const QString &title, const QString &label, int *id);
    // The current document's customer, or the one chosen in the search.
    Subject *customer(bool *owned);
    Document *emptyCurrentDocument();
    // The current sale takes nothing (waiting for its device, or closed):
    // the cashier is told why.
    bool refuseReadOnly();
    // Makes the document the trial invoice that pulled trials go into.
    bool becomeTrialInvoice(Document *document);
    // A refusal or a failed take-over, where the cashier looks: a box.
    void tell(const QString &text);
    // The outcome the cashier asked for, where the cashier looks: a box.
    void inform(const QString &text);
    // Asks the server for documents and tells the cashier when it failed.
    void pull(const QString &type, int id, int typeId = 0, int customerId = 0);

    QString m_path;
    QPointer<PosSync> m_core;
    QAction *m_download = nullptr;
    QAction *m_upload = nullptr;
    QAction *m_files = nullptr;
    QAction *m_history = nullptr;
    QAction *m_estimate = nullptr;
    QAction *m_invoice = nullptr;
    QAction *m_service = nullptr;
    QAction *m_trial = nullptr;
    QToolButton *m_button = nullptr;
};
