#pragma once

class QObject;
class QWidget;

// The review windows (sales of a shift, item card, document browser and
// search, payment wizard, link editor) belong to the back office, which
// builds above the sales screen. They are made here by class name through
// the meta-type registry ("<Class>*"), where the application registers them.
class ReviewWindow
{
public:
    // An instance made with (QWidget* parent = none); null with a warning
    // when the class is not registered or cannot be made that way.
    static QObject *create(const char *className);
    // A new window without parent, shown and deleted when the user closes
    // it; made with (QWidget* parent) or (int storeId, QWidget* parent).
    static QWidget *open(const char *className);
    static QWidget *open(const char *className, int storeId);
    // Shows a window made otherwise the same way: inside the screen's work
    // area, deleted when closed. Null (and made deleted) when it is no widget.
    static QWidget *show(QObject *made, const char *className);
};
