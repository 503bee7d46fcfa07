/*
 * Edits the receipt lines selected in the items table and has the screen save the result. An edit
 * typically asks the screen whether the document is closed, reads the selected rows, opens a
 * keypad or a dialog, and writes through the line model or the lines themselves. The selection is
 * the input the actions share: a click on the quantity or discount column first selects its row
 * and then runs the same code as the action. The document is fetched from the screen at each use
 * and may be null, so the edits test it first.
 */
#include "LineActions.h"

#include "AddDiscountForm.h"
#include "Collection.h"
#include "Discount.h"
#include "DiscountModel.h"
#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "Item.h"
#include "ItemBarcodeForm.h"
#include "LineTableView.h"
#include "ModelSelectDialog.h"
#include "NumpadForm.h"
#include "NumpadLineEdit.h"
#include "AmountText.h"
#include "PosCore.h"
#include "Retail.h"
#include "RetailForm.h"
#include "SelectShiftUser.h"
#include "TaxExemptModel.h"
#include "User.h"
#include "ActionLineEdit.h"

#include <QAction>
#include <QDebug>
#include <QMenu>
#include <QStringList>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>

LineActions::LineActions(Retail &screen)
    : m_screen(screen)
{
}

RetailForm *LineActions::form() const
{
    return m_screen.form();
}

Document *LineActions::document() const
{
    return m_screen.document();
}

void LineActions::create()
{
    struct Entry {
        const char *text;
        const char *icon;
        const char *shortcut;
        void (Retail::*slot)();
    };
    // The texts hold letters outside Latin-1 and are read as UTF-8 below; icon paths and shortcuts
    // are plain ASCII.
    const Entry entries[] = {
        {"Pregled zaliha", ":/RES/pallet.png", "F4", &Retail::showRemoteStock},
        {"Izbor zaliha (boja, veličina)", ":/RES/pantone.png", "Ctrl+S", &Retail::selectSizeColorStock},
        {"Popust", ":/RES/Discount.png", "Ctrl+F2", &Retail::selectDiscount},
        {"Količina", ":/RES/Scale.png", "F2", &Retail::editQuantity},
        {"Obriši stavku", ":/RES/broom.png", "Ctrl+D", &Retail::deleteItem},
        {"Označi sve stavke", ":/RES/SelectAll.png", "Ctrl+A", &Retail::selectAllItems},
        {"Unos/izmjena barkoda", ":/RES/barcode.png", "Ctrl+B", &Retail::editBarcode},
        {"Izbor prodavca", ":/RES/People.png", "Ctrl+U", &Retail::editItemSeller},
        {"Oslobađanje od PDV-a", ":/RES/tax.png", "Ctrl+T", &Retail::editItemTaxExempt},
    };
    for (const Entry &e : entries) {
        auto *action = new QAction(QIcon(QLatin1String(e.icon)), QString::fromUtf8(e.text), form()->itemsTable);
        action->setShortcut(QKeySequence(QLatin1String(e.shortcut)));
        // The shortcut works while any widget of the window has the focus, such as the search
        // line, not just the table.
        action->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(action, &QAction::triggered, &m_screen, e.slot);
        form()->itemsTable->addAction(action);
        // The discount field shows the same action object as the table, so both trigger one slot
        // and share one state.
        if (e.slot == &Retail::selectDiscount)
            form()->discount->addAction(action, QLineEdit::LeadingPosition);
    }
}

QList<int> LineActions::selectedRows() const
{
    QList<int> rows;
    // A table has no selection model until a model is set; that counts as nothing selected.
    if (!form()->itemsTable->selectionModel())
        return rows;
    // Selecting a whole row yields one index for each of its cells, so a row is taken once only.
    // Cells selected in rows 4, 4 and 1 give {1, 4}, and first() is then the topmost line.
    for (const QModelIndex &index : form()->itemsTable->selectionModel()->selectedIndexes()) {
        if (!rows.contains(index.row()))
            rows << index.row();
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void LineActions::selectRows(const QList<int> &rows)
{
    QItemSelectionModel *selection = form()->itemsTable->selectionModel();
    QAbstractItemModel *model = form()->itemsTable->model();
    if (!selection || !model)
        return;
    // Replaces the selection instead of adding to it; an empty list just clears it. Column 0
    // stands for the row, and the Rows flag extends it to all cells.
    selection->clearSelection();
    for (int row : rows)
        selection->select(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QString LineActions::keypad(const QString &title, const QString &value)
{
    NumpadForm numpad;
    numpad.setObjectName(QStringLiteral("NumpadForm"));
    numpad.setWindowTitle(title);
    numpad.setNumber(value);
    numpad.setModal(true);
    // Accepting an empty entry gives callers the same empty text as cancelling, so they treat both
    // as no change.
    if (numpad.exec() != QDialog::Accepted)
        return QString();
    return numpad.value;
}

void LineActions::selectSizeColorStock()
{
    if (!m_screen.pos()) {
        m_screen.setLastError(QStringLiteral("Nije podešen objekat pos()"));
        return;
    }
    if (m_screen.refuseClosed(QStringLiteral("selectSizeColorStock")))
        return;
    const QList<int> rows = selectedRows();
    // The stock variant belongs to one line, so neither an empty nor a multiple selection is
    // accepted.
    if (rows.size() != 1 || !document()) {
        m_screen.setLastError(QStringLiteral("Potrebno je odabrati tacno 1 zapis za zaliha"));
        return;
    }
    m_screen.selectSizeColor(document()->documentItemModel()->at(rows.first()), true);
    m_screen.saveDocument();
}

void LineActions::editBarcode()
{
    // Without a selection the form still opens, with no item set; with several lines selected it
    // does not open.
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        addItemBarcode(QString(), 0);
        m_screen.setLastError(QStringLiteral("Potrebno je odabrati tacno 1 zapis"));
    } else if (rows.size() == 1 && document()) {
        DocumentItem *line = document()->documentItemModel()->at(rows.first());
        addItemBarcode(QString(), line && line->item() ? line->itemId() : 0);
    } else {
        m_screen.setLastError(QStringLiteral("Potrebno je odabrati tacno 1 zapis"));
    }
}

void LineActions::addItemBarcode(const QString &barcode, int itemId)
{
    auto *form = new ItemBarcodeForm;
    // The form is shown without blocking and outlives this call, so it has no owner here and frees
    // itself when closed.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setBarcode(barcode);
    // Item id 0 means that no item is known, and the form's own item is left untouched.
    if (itemId)
        form->setItemId(itemId);
    form->show();
}

void LineActions::editQuantity()
{
    if (m_screen.refuseClosed(QStringLiteral("editQuantity")) || !document())
        return;
    const QList<int> rows = selectedRows();
    DocumentItemModel *lines = document()->documentItemModel();
    if (!rows.isEmpty() && lines->at(rows.first())) {
        // The keypad starts from the topmost selected line, but the entry goes to all selected
        // lines. With quantities 1 and 3 selected it shows 1.000, and typing 4 sets both lines to
        // 4.
        const QString text = keypad(QStringLiteral("Unesite kolicinu"),
                                    QString::number(lines->at(rows.first())->quantity(), 'f', 3));
        double quantity = 0;
        if (!text.isEmpty() && !AmountText::parse(text, &quantity)) {
            // Text that does not parse is reported and changes no line; empty text skips this
            // branch and the next one.
            m_screen.setLastError(QStringLiteral("Neispravna kolicina ") + text);
        } else if (!text.isEmpty()
                   && (quantity > 0
                       || m_screen.confirm(QStringLiteral("Količina <= 0\nDa li je količina ispravna stavke"),
                                  QStringLiteral("Potvrdi")))) {
            for (int row : rows) {
                lines->setItemQuantity(quantity, row);
                qDebug() << "Korisnik promijenio kolicinu u " << text << " za red " << row;
            }
            selectRows(rows);
        }
    }
    // Runs after a cancelled or refused entry too, not only after a change.
    m_screen.saveDocument();
    // F2 reads the quantity of the selected lines: with none it has nothing
    // to change, and says so.
    if (rows.isEmpty())
        m_screen.setLastError(QStringLiteral("Nije odabrana stavka za izmjenu količine"));
}

void LineActions::editItemQuantity(int row)
{
    // editQuantity works on the selection, so selecting this row alone keeps other lines that were
    // selected from getting the quantity.
    selectRows({row});
    editQuantity();
}

void LineActions::editItemPrice(int row)
{
    // A missing document or line only makes the shown amount 0 here; editItemAmount tests both
    // again before it opens the keypad.
    const DocumentItem *line = document() ? document()->documentItemModel()->at(row) : nullptr;
    // The keypad starts from the price with tax. The struct carries what differs between a price
    // and a total edit, including the model's setter.
    editItemAmount(row, {"editItemPrice", m_screen.priceEditable(), "Unesite cijenu", line ? line->priceWithTax() : 0,
                         &DocumentItemModel::setItemPrice, "Korisnik promijenio cijenu u ", "Neispravna cijena "});
}

void LineActions::editItemTotal(int row)
{
    const DocumentItem *line = document() ? document()->documentItemModel()->at(row) : nullptr;
    editItemAmount(row, {"editItemTotal", m_screen.totalEditable(), "Unesite ukupan iznos", line ? line->total() : 0,
                         &DocumentItemModel::setItemTotal, "Korisnik promijenio total u ", "Neispravan iznos "});
}

void LineActions::editItemAmount(int row, const AmountEdit &edit)
{
    if (m_screen.refuseClosed(QLatin1String(edit.operation)) || !document())
        return;
    DocumentItemModel *lines = document()->documentItemModel();
    // When the screen does not allow this edit, the keypad is skipped, but the row is still
    // selected and the document saved.
    if (edit.editable && lines->at(row)) {
        // The amount is offered with two decimals, so 12.5 appears as 12.50. Unlike a quantity,
        // the typed amount is written without asking about zero or negative values.
        const QString text = keypad(QString::fromUtf8(edit.title), QString::number(edit.shown, 'f', 2));
        double amount = 0;
        if (!text.isEmpty() && AmountText::parse(text, &amount)) {
            (lines->*edit.set)(amount, row);
            qDebug() << QString::fromUtf8(edit.logText) << text << " za red " << row;
        } else if (!text.isEmpty()) {
            m_screen.setLastError(QString::fromUtf8(edit.error) + text);
        }
    }
    selectRows({row});
    m_screen.saveDocument();
}

void LineActions::editItemDiscountPercent(int row)
{
    selectRows({row});
    selectDiscount();
}

void LineActions::selectDiscount()
{
    if (m_screen.refuseClosed(QStringLiteral("selectDiscount")) || !document())
        return;
    const QList<int> rows = selectedRows();
    DiscountModel *discounts = DiscountModel::instance();
    // The discount model is one shared instance, so the filter of an earlier call must go before
    // this selection's items and collections are added.
    discounts->clearFilter();
    QModelIndexList selected;
    for (int row : rows) {
        DocumentItem *line = document()->documentItemModel()->at(row);
        // Added before the item test: a line without an item adds nothing to the filter but is
        // still passed to applyDiscount.
        selected << document()->documentItemModel()->index(row, 0);
        if (!line || !line->item())
            continue;
        discounts->addFilterItem(line->itemId());
        for (Collection *group : line->item()->collections())
            discounts->addFilterCollection(group->id());
    }
    auto *dialog = new AddDiscountForm;
    dialog->setModal(true);
    if (dialog->exec() == QDialog::Accepted) {
        Discount *discount = dialog->selectedDiscount;
        PosCore *core = m_screen.pos();
        // The core is asked only when there is both a discount and a core; otherwise the choice is
        // applied directly, a null discount included. In the refusal branch both pointers are
        // therefore set.
        if (!discount || !core || core->checkoutDiscountJob(discount)) {
            document()->documentItemModel()->applyDiscount(discount, selected);
        } else {
            const QString reason = core->lastError();
            m_screen.setLastError(QStringLiteral("Popust %1 nije odobren").arg(discount->name())
                                  + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
        }
    }
    // The dialog has no parent, so it is released here, after its selected discount has been used.
    dialog->deleteLater();
    m_screen.saveDocument();
    // Uses the rows read before the dialog opened, so the same lines end up selected after the
    // save.
    selectRows(rows);
}

void LineActions::editItemSeller()
{
    if (m_screen.refuseClosed(QStringLiteral("editItemSeller")) || !document())
        return;
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        m_screen.setLastError(QStringLiteral("Potrebno je odabrati makar 1 zapis"));
        return;
    }
    SelectShiftUser dialog(&m_screen);
    const int result = dialog.exec();
    qDebug() << "SelectShiftUser" << result;
    if (result == QDialog::Accepted) {
        // Accepting without picking a user writes seller 0 to the selected lines.
        const int seller = dialog.selectedUser() ? dialog.selectedUser()->id() : 0;
        qDebug() << "Postavljanje prodavca " << seller << "za stavke, redovi" << rows;
        for (int row : rows) {
            if (DocumentItem *line = document()->documentItemModel()->at(row))
                line->setUserId(seller);
        }
    } else {
        qDebug() << "Korisnik otkazao izbor prodavca";
    }
    m_screen.saveDocument();
}

bool LineActions::chooseTaxExempt(Record **exempt, int *row)
{
    *exempt = nullptr;
    ModelSelectDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Oslobađanje od PDV-a"));
    dialog.setModel(TaxExemptModel::instance(), 0);
    dialog.setModal(true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Without a chosen row this is an invalid index, whose row() is -1. The caller then gets true,
    // a null record and row -1.
    const QModelIndex chosen = dialog.property("index").value<QModelIndex>();
    if (row)
        *row = chosen.row();
    if (chosen.isValid())
        *exempt = TaxExemptModel::instance()->at(chosen.row());
    return true;
}

void LineActions::editItemTaxExempt()
{
    // The lines of a closed document are as closed as its header.
    if (!document() || m_screen.refuseClosed(QStringLiteral("editItemTaxExempt"))
        || m_screen.refuseTaxExempt(QStringLiteral("stavke nisu izmijenjene")))
        return;
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        m_screen.setLastError(QStringLiteral("Potrebno je odabrati makar 1 zapis"));
        return;
    }
    Record *exempt = nullptr;
    int chosen = -1;
    // After a cancel nothing is written or saved, but the repaint and the reselection below still
    // run.
    if (chooseTaxExempt(&exempt, &chosen)) {
        if (!exempt) {
            qWarning() << "Nije odabran razlog oslobadjanja " << chosen;
            m_screen.setLastError(QStringLiteral("Nije odabran razlog oslobađanja od PDV-a, stavke nisu izmijenjene"));
        } else {
            qDebug() << "Oslobadjanje od PDV-a" << exempt->id() << "za stavke, redovi" << rows;
            for (int row : rows) {
                if (DocumentItem *line = document()->documentItemModel()->at(row))
                    line->setTaxExemptId(exempt->id());
            }
            // Saves only once an exemption was picked and the lines were written.
            m_screen.saveDocument();
        }
    }
    m_screen.repaintDocument();
    selectRows(rows);
}

void LineActions::deleteItem()
{
    if (m_screen.refuseClosed(QStringLiteral("deleteItem")) || !document())
        return;
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        m_screen.setLastError(QStringLiteral("Nije odabran artikal za brisanje"));
        return;
    }
    qDebug() << "Brisanje stavki dokumenta, redovi" << rows;
    // Held across the save, so the refusal read afterwards comes from the document that was given
    // the rows, whichever one the screen shows by then.
    Document *sale = document();
    QStringList names;
    // Nothing is removed in this loop; it collects names for the message. Going backwards and
    // prepending keeps them in table order: rows 1 and 3 are visited as 3, 1 and listed as 1, 3.
    for (int i = rows.size() - 1; i >= 0; --i) {
        qDebug() << "brisem red" << rows.at(i);
        const DocumentItem *line = sale->documentItemModel()->at(rows.at(i));
        if (line && line->item())
            names.prepend(line->item()->name());
    }
    // The lines leave the table with the save that follows, and only while
    // the sale is still open there: one closed or deleted meanwhile keeps
    // them, and the save says so.
    sale->deleteLinesOnSave(rows);
    m_screen.saveDocument();
    m_screen.selectLastItem();
    // A document closed elsewhere is left out, because the save has already reported it and this
    // message would replace that one.
    if (!sale->isClosedElsewhere() && !sale->deletesRefused().isEmpty()) {
        // The item is named only when one row was chosen and its line has an item; otherwise the
        // general text is used.
        const QString what = rows.size() == 1 && names.size() == 1
                                 ? QStringLiteral("Stavka %1 nije obrisana").arg(names.first())
                                 : QStringLiteral("Stavke nisu obrisane");
        m_screen.setLastError(what + QStringLiteral(": ") + sale->deletesRefused());
    }
}

void LineActions::selectAllItems()
{
    form()->itemsTable->selectAll();
}

void LineActions::clicked(const QModelIndex &index)
{
    // Columns without a case, such as 0 and 4, open no editor.
    switch (index.column()) {
    case 1: editItemQuantity(index.row()); break;
    case 2: editItemPrice(index.row()); break;
    case 3: editItemDiscountPercent(index.row()); break;
    case 5: editItemTotal(index.row()); break;
    default: break;
    }
    // The editors block until their keypad or dialog closes, so the focus returns to the search
    // line after the edit, ready for the next input.
    form()->searchString->setFocus(Qt::OtherFocusReason);
}

// The touch menu: the line actions as big buttons with their texts.
void LineActions::showMenu(QPoint position)
{
    QMenu menu;
    menu.setObjectName(QStringLiteral("itemsTableMenu"));
    for (QAction *action : form()->itemsTable->actions()) {
        auto *button = new QToolButton(&menu);
        // The button takes its text, icon and enabled state from the table's action and triggers
        // it when clicked.
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // A click on a widget embedded in a menu does not close the menu by itself.
        QObject::connect(button, &QToolButton::clicked, &menu, &QMenu::close);
        auto *entry = new QWidgetAction(&menu);
        // The entry takes ownership of the button, and the menu owns the entry. Both go with the
        // local menu, while the actions belong to the table and stay.
        entry->setDefaultWidget(button);
        menu.addAction(entry);
    }
    menu.exec(position);
}
