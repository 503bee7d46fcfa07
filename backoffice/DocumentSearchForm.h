#pragma once

#include <QDateTime>
#include <QList>
#include <QModelIndex>
#include <QSqlQuery>
#include <QWidget>

class ActionLineEdit;
class Document;
class Job;
class NumpadLineEdit;
class PagedQueryModel;
class QComboBox;
class QDateTimeEdit;
class QGridLayout;
class QTableView;
class QToolButton;
class Subject;

// The back-office review of documents: a filter, the list of matching
// documents and the actions on the selected ones (refunds, corrections,
// copies, summaries, status changes, fiscalization, printing, listings).
// A document an action creates goes to the sales screen as its current
// document, where the cashier completes and fiscalizes it.
class DocumentSearchForm : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit DocumentSearchForm(QWidget *parent = nullptr);
    ~DocumentSearchForm() override;

    QTableView *tableView() const { return m_table; }
    // The ids of the selected rows, in the order of the selection.
    QList<int> selectedIds() const;

signals:
    void dataChanged();

public slots:
    // The one selected document: the sales screen's own instance when it
    // holds it, else a loaded copy that the caller deletes; null otherwise.
    Document *currentDocument();
    void hideFilter();
    void filterDate(QDateTime dtStart, QDateTime dtEnd);
    void previewReport(int report);
    void previewReport();
    void setupDocumentActions();
    void documentToJson();
    void summary();
    void errorCorrective();
    void exportDocuments();
    void clearCustomer();
    void filterReload();
    void documentCopy();
    void advanceReference();

private slots:
    void on_filter_clicked();
    void on_cancel_clicked();
    void on_print_clicked();
    void on_dtStart_dateTimeChanged(QDateTime dateTime);
    void on_dtEnd_dateChanged(QDate date);
    void on_findCustomer_clicked();
    void on_tableView_activated(QModelIndex index);
    void complete();
    void syncronize();
    void on_generateCode_clicked();
    void deleteDocument();
    void on_printTicket_clicked();
    void on_printReceipt_clicked();
    void duplicate();
    void on_preview_clicked();
    void reclamation();
    void on_nullify_clicked();

private:
    void buildWidgets();
    void runFilter(const QDateTime &start, const QDateTime &end);
    // The selected document when it is closed; otherwise the job fails.
    Document *closedDocument(Job *job);
    // Deletes the document unless the sales screen holds it.
    void release(Document *document);
    bool confirm(const QString &question, const QString &yesText);
    // Makes a new document the sales screen's current one.
    void handOver(Document *document);
    static void failJob(Job *job, const QString &text);
    // A refused action: logged, and shown to the user who asked for it.
    void tell(const QString &text);
    // The one chosen document, or null after telling the user to choose.
    Document *chosenDocument();
    // Saves a change the user asked for; false (told, the change dropped)
    // when the table refused it.
    bool saved(Document *document);
    // A sale whose receipt is under way takes no change from here, also
    // while its receipt prints (when the save of the sales screen's copy is
    // held for the completion, which would store the change with the
    // receipt): told, and nothing is changed. true when refused.
    bool refusedWhileWaiting(Document *document);
    static void addRelation(Document *parent, const QString &layer, const Document *source);

    QGridLayout *m_filterGrid = nullptr;
    QComboBox *m_type = nullptr;
    QDateTimeEdit *m_dtStart = nullptr;
    QDateTimeEdit *m_dtEnd = nullptr;
    NumpadLineEdit *m_priceMin = nullptr;
    NumpadLineEdit *m_priceMax = nullptr;
    ActionLineEdit *m_customer = nullptr;
    QToolButton *m_context = nullptr;
    QToolButton *m_print = nullptr;
    QTableView *m_table = nullptr;
    QSqlQuery m_query;
    // The listed documents, read in pages and sorted by the query.
    PagedQueryModel *m_model = nullptr;
    Subject *m_selectedCustomer = nullptr;
    int m_selectedCustomerId = 0;
};
