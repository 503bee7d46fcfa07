#pragma once

class Document;
class DocumentType;
class Retail;
class RetailForm;
class StatusIcons;

// The sales screen's document type and tabs: the type menu and the type
// switch, the tabs and paid fields each type shows, the tab keys and where
// the focus goes when a tab is shown. The screen keeps the slots and owns
// this helper.
class DocumentTypeTabs
{
public:
    DocumentTypeTabs(Retail &screen, StatusIcons &icons);

    void generateTypeMenu();
    void changeDocumentType(int id);
    void nextTab();
    void previousTab();
    // Moves the focus into the tab just shown.
    void focusPage(int index);
    // Shows the payments and installments tabs and the paid fields only for
    // a type that takes them.
    void repaintTabs(const DocumentType &type);
    // The touch layout keeps change and discount hidden whatever the type.
    void setCompact(bool compact) { m_compact = compact; }

    // Where the installments tab comes back: its place in the form, after
    // the subjects and before the delivery.
    static constexpr int installmentTab = 4;

private:
    RetailForm *form() const;
    Document *document() const;

    Retail &m_screen;
    StatusIcons &m_icons;
    bool m_compact = false;
};
