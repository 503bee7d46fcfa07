/*
 * Passes the meta-objects of the widget kit's classes to Object::registerClass, which must happen
 * before anything looks these classes up by name.
 */
#include "WidgetKitClasses.h"

#include "DigitalValueForm.h"
#include "HBoxLayout.h"
#include "HelpMenu.h"
#include "LayoutForm.h"
#include "Object.h"
#include "SoundEffect.h"
#include "Splitter.h"
#include "StackedWidget.h"
#include "TabWidget.h"
#include "ToolsMenu.h"
#include "VBoxLayout.h"

void WidgetKitClasses::registerAll()
{
    // A further class needs its header above, an entry here and a Q_INVOKABLE constructor if it is
    // made through newInstance.
    for (const QMetaObject *mo : {&HBoxLayout::staticMetaObject, &VBoxLayout::staticMetaObject,
                                  &TabWidget::staticMetaObject, &Splitter::staticMetaObject,
                                  &StackedWidget::staticMetaObject, &LayoutForm::staticMetaObject,
                                  &ToolsMenu::staticMetaObject, &HelpMenu::staticMetaObject,
                                  &DigitalValueForm::staticMetaObject, &SoundEffect::staticMetaObject})
        Object::registerClass(mo);
}
