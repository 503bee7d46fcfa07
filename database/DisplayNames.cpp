/*
 * Turns the database's table names, column names and item types into readable labels by searching
 * constant lists and passing the English text found there through Qt's translation. A name that no
 * list holds comes back unchanged, so callers need no error check. Table names can also be built
 * from a parent table's label and a suffix label, while field names need a list for exactly their
 * table. The column functions put these labels on a model's headers, either from the headers
 * themselves or from names the caller gives.
 */
#include "DisplayNames.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QSqlRecord>

namespace {

// One entry of a lookup list: the stored name and its English label. A list must end with a null
// key, since find() gets no length and would run past the array without it.
struct Name
{
    const char *key;
    const char *source;
};

// Ties a table's exact name to its field list; a null table ends the array. The table name is also
// handed to the translation as the disambiguation.
struct TableFields
{
    const char *table;
    const Name *fields;
};

// The texts sit in QT_TRANSLATE_NOOP so that lupdate finds them; field
// labels are looked up with their table as the disambiguation.
const Name tableNames[] = {
    {"access_record", QT_TRANSLATE_NOOP("Baza", "Access Record")},
    {"document", QT_TRANSLATE_NOOP("Baza", "Document")},
    {"document_item", QT_TRANSLATE_NOOP("Baza", "Document Item")},
    {"document_type", QT_TRANSLATE_NOOP("Baza", "Document Type")},
    {"fiscal_closure", QT_TRANSLATE_NOOP("Baza", "Fiscal Closure")},
    {"item", QT_TRANSLATE_NOOP("Baza", "Item")},
    {"collection", QT_TRANSLATE_NOOP("Baza", "Item Group")},
    {"language", QT_TRANSLATE_NOOP("Baza", "Language")},
    {"object", QT_TRANSLATE_NOOP("Baza", "Object")},
    {"payment", QT_TRANSLATE_NOOP("Baza", "Payment")},
    {"payment_type", QT_TRANSLATE_NOOP("Baza", "Payment Type")},
    {"property", QT_TRANSLATE_NOOP("Baza", "Property")},
    {"script", QT_TRANSLATE_NOOP("Baza", "Script")},
    {"sequence", QT_TRANSLATE_NOOP("Baza", "Sequence")},
    {"subject", QT_TRANSLATE_NOOP("Baza", "Subject")},
    {"tax", QT_TRANSLATE_NOOP("Baza", "Tax")},
    {"translation", QT_TRANSLATE_NOOP("Baza", "Translation")},
    {"user", QT_TRANSLATE_NOOP("Baza", "User")},
    {"shift", QT_TRANSLATE_NOOP("Baza", "Shift")},
    {"variable", QT_TRANSLATE_NOOP("Baza", "Variable")},
    {nullptr, nullptr}};

// Tested in this order; the label goes after the parent table's name.
const Name suffixes[] = {
    {"_graph", QT_TRANSLATE_NOOP("Baza", " [Graph]")},
    {"_history", QT_TRANSLATE_NOOP("Baza", " [History]")},
    {"_property", QT_TRANSLATE_NOOP("Baza", " [Property]")},
    {"_translation", QT_TRANSLATE_NOOP("Baza", " [Translation]")},
    {nullptr, nullptr}};

// Listed under its full name because fieldName(), unlike tableName(), does not strip suffixes.
const Name subjectGraphFields[] = {
    {"id", QT_TRANSLATE_NOOP("Baza", "ID")},
    {"layer", QT_TRANSLATE_NOOP("Baza", "Layer")},
    {"parent_id", QT_TRANSLATE_NOOP("Baza", "Parent ID")},
    {"parent", QT_TRANSLATE_NOOP("Baza", "Parent")},
    {"child_id", QT_TRANSLATE_NOOP("Baza", "Child ID")},
    {"child", QT_TRANSLATE_NOOP("Baza", "Child")},
    {"name", QT_TRANSLATE_NOOP("Baza", "Name")},
    {"weight", QT_TRANSLATE_NOOP("Baza", "Weight")},
    {nullptr, nullptr}};

// The keys here are operations, looked up as if they were fields of a table "crud":
// fieldName("crud", "insert") gives "Insert" before translation.
const Name crudFields[] = {
    {"insert", QT_TRANSLATE_NOOP("Baza", "Insert")},
    {"update", QT_TRANSLATE_NOOP("Baza", "Update")},
    {"delete", QT_TRANSLATE_NOOP("Baza", "Delete")},
    {"select", QT_TRANSLATE_NOOP("Baza", "Select")},
    {"revert", QT_TRANSLATE_NOOP("Baza", "Revert")},
    {"commit", QT_TRANSLATE_NOOP("Baza", "Commit")},
    {nullptr, nullptr}};

// Fields left out of a list keep their stored name: "id" is not here, so fieldName("document",
// "id") returns "id".
const Name documentFields[] = {
    {"type", QT_TRANSLATE_NOOP("Baza", "Type")},
    {"customer_id", QT_TRANSLATE_NOOP("Baza", "Customer ID")},
    {"supplier_id", QT_TRANSLATE_NOOP("Baza", "Supplier ID")},
    {"description", QT_TRANSLATE_NOOP("Baza", "Decription")},
    {"issue_date", QT_TRANSLATE_NOOP("Baza", "Issue Date")},
    {"receipt_date", QT_TRANSLATE_NOOP("Baza", "Receipt Date")},
    {"due_date", QT_TRANSLATE_NOOP("Baza", "Due Date")},
    {"payment_date", QT_TRANSLATE_NOOP("Baza", "Payment Date")},
    {"status", QT_TRANSLATE_NOOP("Baza", "Status")},
    {nullptr, nullptr}};

const Name documentItemFields[] = {
    {"document_id", QT_TRANSLATE_NOOP("Baza", "Document ID")},
    {"item_id", QT_TRANSLATE_NOOP("Baza", "Item ID")},
    {"description", QT_TRANSLATE_NOOP("Baza", "Decription")},
    {"quantity", QT_TRANSLATE_NOOP("Baza", "Quantity")},
    {"price", QT_TRANSLATE_NOOP("Baza", "Price")},
    {"discount", QT_TRANSLATE_NOOP("Baza", "Discount")},
    {nullptr, nullptr}};

const Name fiscalClosureFields[] = {
    {"closure", QT_TRANSLATE_NOOP("Baza", "Closure seq")},
    {"total", QT_TRANSLATE_NOOP("Baza", "Total")},
    {"closed_at", QT_TRANSLATE_NOOP("Baza", "Close Date")},
    {"started_at", QT_TRANSLATE_NOOP("Baza", "Start Date")},
    {nullptr, nullptr}};

const Name itemFields[] = {
    {"collection_id", QT_TRANSLATE_NOOP("Baza", "Collection ID")},
    {"tax_id", QT_TRANSLATE_NOOP("Baza", "Tax ID")},
    {"type", QT_TRANSLATE_NOOP("Baza", "Type")},
    {"name", QT_TRANSLATE_NOOP("Baza", "Name")},
    {"measure", QT_TRANSLATE_NOOP("Baza", "Measure")},
    {"price", QT_TRANSLATE_NOOP("Baza", "Price")},
    {nullptr, nullptr}};

const Name languageFields[] = {
    {"code", QT_TRANSLATE_NOOP("Baza", "Code")},
    {"name", QT_TRANSLATE_NOOP("Baza", "Name")},
    {nullptr, nullptr}};

const Name objectFields[] = {
    {"class", QT_TRANSLATE_NOOP("Baza", "Class")},
    {"name", QT_TRANSLATE_NOOP("Baza", "Name")},
    {"config", QT_TRANSLATE_NOOP("Baza", "Config")},
    {"active", QT_TRANSLATE_NOOP("Baza", "Active")},
    {nullptr, nullptr}};

const Name subjectFields[] = {
    {"address", QT_TRANSLATE_NOOP("Baza", "Address")},
    {"code", QT_TRANSLATE_NOOP("Baza", "Code")},
    {"vat", QT_TRANSLATE_NOOP("Baza", "VAT")},
    {"type", QT_TRANSLATE_NOOP("Baza", "Type")},
    {"name", QT_TRANSLATE_NOOP("Baza", "Name")},
    {"status", QT_TRANSLATE_NOOP("Baza", "Status")},
    {nullptr, nullptr}};

const Name taxFields[] = {
    {"name", QT_TRANSLATE_NOOP("Baza", "Name")},
    {"percent", QT_TRANSLATE_NOOP("Baza", "Percent")},
    {"tax_group", QT_TRANSLATE_NOOP("Baza", "Tax Group")},
    {nullptr, nullptr}};

const Name translationFields[] = {
    {"language_code", QT_TRANSLATE_NOOP("Baza", "language Code")},
    {"context", QT_TRANSLATE_NOOP("Baza", "Context")},
    {"text", QT_TRANSLATE_NOOP("Baza", "Text")},
    {"translation", QT_TRANSLATE_NOOP("Baza", "Translation")},
    {nullptr, nullptr}};

const Name userFields[] = {
    {"name", QT_TRANSLATE_NOOP("Baza", "Name")},
    {"password", QT_TRANSLATE_NOOP("Baza", "Password")},
    {"username", QT_TRANSLATE_NOOP("Baza", "Username")},
    {"email", QT_TRANSLATE_NOOP("Baza", "e-mail")},
    {"visible", QT_TRANSLATE_NOOP("Baza", "Visible")},
    {"active", QT_TRANSLATE_NOOP("Baza", "Active")},
    {"flags", QT_TRANSLATE_NOOP("Baza", "Flags")},
    {nullptr, nullptr}};

const Name shiftFields[] = {
    {"end", QT_TRANSLATE_NOOP("Baza", "End")},
    {"start", QT_TRANSLATE_NOOP("Baza", "Start")},
    {"user_id", QT_TRANSLATE_NOOP("Baza", "User ID")},
    {nullptr, nullptr}};

// Field lists and table names are independent: "card" has labels for its fields but no entry in
// tableNames, so tableName("card") returns "card".
const Name cardFields[] = {
    {"vendor", QT_TRANSLATE_NOOP("Baza", "Vendor")},
    {"subject", QT_TRANSLATE_NOOP("Baza", "Subject")},
    {"vendor_id", QT_TRANSLATE_NOOP("Baza", "Vendor ID")},
    {"subject_id", QT_TRANSLATE_NOOP("Baza", "Subject ID")},
    {"type", QT_TRANSLATE_NOOP("Baza", "Type")},
    {"code", QT_TRANSLATE_NOOP("Baza", "Code")},
    {"name", QT_TRANSLATE_NOOP("Baza", "Name")},
    {"pin", QT_TRANSLATE_NOOP("Baza", "PIN")},
    {"valid_until", QT_TRANSLATE_NOOP("Baza", "Valid until")},
    {"valid_from", QT_TRANSLATE_NOOP("Baza", "Valid from")},
    {"remote_id", QT_TRANSLATE_NOOP("Baza", "Remote ID")},
    {"version", QT_TRANSLATE_NOOP("Baza", "Version")},
    {nullptr, nullptr}};

// A field list takes effect only through its entry here. Names are compared whole, so "document"
// does not catch "document_item" and the order of the entries does not matter.
const TableFields fieldTables[] = {
    {"subject_graph", subjectGraphFields},
    {"crud", crudFields},
    {"document", documentFields},
    {"document_item", documentItemFields},
    {"fiscal_closure", fiscalClosureFields},
    {"item", itemFields},
    {"language", languageFields},
    {"object", objectFields},
    {"subject", subjectFields},
    {"tax", taxFields},
    {"translation", translationFields},
    {"user", userFields},
    {"shift", shiftFields},
    {"card", cardFields},
    {nullptr, nullptr}};

// Values stored in the column "type" of "item", not column names; fieldValue() reads this list
// directly.
const Name itemTypes[] = {
    {"service", QT_TRANSLATE_NOOP("Baza", "Service")},
    {"money", QT_TRANSLATE_NOOP("Baza", "Money")},
    {"good", QT_TRANSLATE_NOOP("Baza", "Good")},
    {nullptr, nullptr}};

// Walks the list to its null key and returns the first match, or null. The comparison is
// case-sensitive, so "Name" does not match "name". The result points into a constant array and
// stays valid.
const Name *find(const Name *names, const QString &key)
{
    for (; names->key; ++names) {
        if (key == QLatin1String(names->key))
            return names;
    }
    return nullptr;
}

// The context must stay the same as in the QT_TRANSLATE_NOOP entries, or the catalogue's texts are
// not found. The lookup runs on each call, so a newly installed translator affects the next label
// asked for; without a translation Qt returns the source text.
QString tr(const char *source, const char *disambiguation = nullptr)
{
    return QCoreApplication::translate("Baza", source, disambiguation);
}

} // namespace

// A listed name wins over a suffix. Otherwise the suffix is cut off and the rest is looked up the
// same way, so suffixes can stack: "item_property_history" loses "_history", then "_property", and
// gives "Item [Property] [History]" before translation. Each step shortens the name, so the
// recursion ends. An unknown parent keeps its stored name in front of the suffix label.
QString DisplayNames::tableName(const QString &table)
{
    if (const Name *name = find(tableNames, table))
        return tr(name->source);
    for (const Name *suffix = suffixes; suffix->key; ++suffix) {
        const QLatin1String end(suffix->key);
        if (table.endsWith(end))
            return tableName(table.left(table.size() - end.size())) + tr(suffix->source);
    }
    return table;
}

// The table goes along as the disambiguation, so one English label can be translated differently
// per table: "Name" is asked for separately for "item" and "tax". An unknown table or field
// returns the field name as given.
QString DisplayNames::fieldName(const QString &table, const QString &field)
{
    for (const TableFields *entry = fieldTables; entry->table; ++entry) {
        if (table != QLatin1String(entry->table))
            continue;
        if (const Name *name = find(entry->fields, field))
            return tr(name->source, entry->table);
        return field;
    }
    return field;
}

// Only item.type has readable values: "good" becomes "Good" before translation. Any other column
// or value passes through unchanged.
QString DisplayNames::fieldValue(const QString &table, const QString &field, const QString &value)
{
    if (table == QLatin1String("item") && field == QLatin1String("type")) {
        if (const Name *name = find(itemTypes, value))
            return tr(name->source, "Item.Type");
    }
    return value;
}

// The current headers serve as the field names, so they must still be the raw column names. After
// a first pass "tax_id" reads "Tax ID", which is no key, and a second pass leaves it alone; to
// switch languages, use labelColumns() with the stored names.
void DisplayNames::translateColumns(QAbstractItemModel *model, const QString &table)
{
    if (!model)
        return;
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString header = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        // Qt's SQL models show the header set under EditRole when none is set for DisplayRole, so
        // the label becomes visible.
        model->setHeaderData(column, Qt::Horizontal, fieldName(table, header), Qt::EditRole);
    }
}

// Works by position and does not read the old headers, so it can be repeated. The shorter side
// sets the limit: with five columns and three names, columns 0 to 2 are labelled and the others
// keep their headers.
void DisplayNames::labelColumns(QAbstractItemModel *model, const QString &table, const QStringList &columns)
{
    if (!model)
        return;
    for (int column = 0; column < model->columnCount() && column < columns.size(); ++column)
        model->setHeaderData(column, Qt::Horizontal, fieldName(table, columns.at(column)), Qt::EditRole);
}

// Takes the names in the record's field order, which must match the model's columns. A null model
// is caught by the overload called at the end.
void DisplayNames::labelColumns(QAbstractItemModel *model, const QString &table, const QSqlRecord &columns)
{
    QStringList names;
    for (int i = 0; i < columns.count(); ++i)
        names << columns.fieldName(i);
    labelColumns(model, table, names);
}
