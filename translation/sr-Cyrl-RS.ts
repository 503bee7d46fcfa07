<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sr_RS">
<context>
    <name>Baza</name>
    <message>
        <source>Access Record</source>
        <translation>Контрола Приступа</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>Документ</translation>
    </message>
    <message>
        <source>Document Item</source>
        <translation>Ставке Документа</translation>
    </message>
    <message>
        <source>Fiscal Closure</source>
        <translation>Фискална Закључења</translation>
    </message>
    <message>
        <source>Item</source>
        <translation>Артикли</translation>
    </message>
    <message>
        <source>Item Group</source>
        <translation>Врсте Артикала</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Језици</translation>
    </message>
    <message>
        <source>Object</source>
        <translation>Објекти</translation>
    </message>
    <message>
        <source>Payment</source>
        <translation>Плаћања</translation>
    </message>
    <message>
        <source>Property</source>
        <translation>Особине</translation>
    </message>
    <message>
        <source>Script</source>
        <translation>Скрипте</translation>
    </message>
    <message>
        <source>Sequence</source>
        <translation>Секвенце</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Субјекти</translation>
    </message>
    <message>
        <source>Document Type</source>
        <translation>Врсте докумената</translation>
    </message>
    <message>
        <source>Payment Type</source>
        <translation>Врсте плаћања</translation>
    </message>
    <message>
        <source>Tax</source>
        <translation>Порези</translation>
    </message>
    <message>
        <source>Translation</source>
        <translation>Преводи</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Корисници</translation>
    </message>
    <message>
        <source>Shift</source>
        <translation>Смјена</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>Промјенљиве</translation>
    </message>
    <message>
        <source> [Graph]</source>
        <translation> [Релације]</translation>
    </message>
    <message>
        <source> [History]</source>
        <translation> [Историја]</translation>
    </message>
    <message>
        <source> [Property]</source>
        <translation> [Особине]</translation>
    </message>
    <message>
        <source> [Translation]</source>
        <translation> [Превод]</translation>
    </message>
    <message>
        <source>ID</source>
        <comment>subject_graph</comment>
        <translation>ID</translation>
    </message>
    <message>
        <source>Layer</source>
        <comment>subject_graph</comment>
        <translation>Слој</translation>
    </message>
    <message>
        <source>Parent ID</source>
        <comment>subject_graph</comment>
        <translation>Родитељ ID</translation>
    </message>
    <message>
        <source>Parent</source>
        <comment>subject_graph</comment>
        <translation>Родитељ</translation>
    </message>
    <message>
        <source>Child ID</source>
        <comment>subject_graph</comment>
        <translation>Дијете ID</translation>
    </message>
    <message>
        <source>Child</source>
        <comment>subject_graph</comment>
        <translation>Дијете</translation>
    </message>
    <message>
        <source>Name</source>
        <comment>subject_graph</comment>
        <translation>Назив</translation>
    </message>
    <message>
        <source>Weight</source>
        <comment>subject_graph</comment>
        <translation>Тежина</translation>
    </message>
    <message>
        <source>Insert</source>
        <comment>crud</comment>
        <translation>Додај</translation>
    </message>
    <message>
        <source>Update</source>
        <comment>crud</comment>
        <translation>Измијени</translation>
    </message>
    <message>
        <source>Delete</source>
        <comment>crud</comment>
        <translation>Обриши</translation>
    </message>
    <message>
        <source>Select</source>
        <comment>crud</comment>
        <translation>Одабери</translation>
    </message>
    <message>
        <source>Revert</source>
        <comment>crud</comment>
        <translation>Одустани</translation>
    </message>
    <message>
        <source>Commit</source>
        <comment>crud</comment>
        <translation>Потвр</translation>
    </message>
    <message>
        <source>Type</source>
        <comment>document</comment>
        <translation>Врста</translation>
    </message>
    <message>
        <source>Customer ID</source>
        <comment>document</comment>
        <translation>Купац ID</translation>
    </message>
    <message>
        <source>Supplier ID</source>
        <comment>document</comment>
        <translation>Добављач ID</translation>
    </message>
    <message>
        <source>Decription</source>
        <comment>document</comment>
        <translation>Опис</translation>
    </message>
    <message>
        <source>Issue Date</source>
        <comment>document</comment>
        <translation>Датум Издавања</translation>
    </message>
    <message>
        <source>Receipt Date</source>
        <comment>document</comment>
        <translation>Датум Пријема</translation>
    </message>
    <message>
        <source>Due Date</source>
        <comment>document</comment>
        <translation>Датум Истека</translation>
    </message>
    <message>
        <source>Payment Date</source>
        <comment>document</comment>
        <translation>Датум Плаћања</translation>
    </message>
    <message>
        <source>Status</source>
        <comment>document</comment>
        <translation>Статус</translation>
    </message>
    <message>
        <source>Document ID</source>
        <comment>document_item</comment>
        <translation>Документ ID</translation>
    </message>
    <message>
        <source>Item ID</source>
        <comment>document_item</comment>
        <translation>Артикал ID</translation>
    </message>
    <message>
        <source>Decription</source>
        <comment>document_item</comment>
        <translation>Опис</translation>
    </message>
    <message>
        <source>Quantity</source>
        <comment>document_item</comment>
        <translation>Количина</translation>
    </message>
    <message>
        <source>Price</source>
        <comment>document_item</comment>
        <translation>Цијена</translation>
    </message>
    <message>
        <source>Discount</source>
        <comment>document_item</comment>
        <translation>Попуст</translation>
    </message>
    <message>
        <source>Closure seq</source>
        <comment>fiscal_closure</comment>
        <translation>Број Закључења</translation>
    </message>
    <message>
        <source>Total</source>
        <comment>fiscal_closure</comment>
        <translation>Укупно</translation>
    </message>
    <message>
        <source>Close Date</source>
        <comment>fiscal_closure</comment>
        <translation>Датум Закључења</translation>
    </message>
    <message>
        <source>Start Date</source>
        <comment>fiscal_closure</comment>
        <translation>Датум од</translation>
    </message>
    <message>
        <source>Collection ID</source>
        <comment>item</comment>
        <translation>Колекција</translation>
    </message>
    <message>
        <source>Tax ID</source>
        <comment>item</comment>
        <translation>Порез ID</translation>
    </message>
    <message>
        <source>Type</source>
        <comment>item</comment>
        <translation>Врста</translation>
    </message>
    <message>
        <source>Name</source>
        <comment>item</comment>
        <translation>Назив</translation>
    </message>
    <message>
        <source>Measure</source>
        <comment>item</comment>
        <translation>Мјера</translation>
    </message>
    <message>
        <source>Price</source>
        <comment>item</comment>
        <translation>Цијена</translation>
    </message>
    <message>
        <source>Code</source>
        <comment>language</comment>
        <translation>Код</translation>
    </message>
    <message>
        <source>Name</source>
        <comment>language</comment>
        <translation>Језик</translation>
    </message>
    <message>
        <source>Class</source>
        <comment>object</comment>
        <translation>Класа</translation>
    </message>
    <message>
        <source>Name</source>
        <comment>object</comment>
        <translation>Назив</translation>
    </message>
    <message>
        <source>Config</source>
        <comment>object</comment>
        <translation>Конфигурација</translation>
    </message>
    <message>
        <source>Active</source>
        <comment>object</comment>
        <translation>Активан</translation>
    </message>
    <message>
        <source>Address</source>
        <comment>subject</comment>
        <translation>Адреса</translation>
    </message>
    <message>
        <source>Code</source>
        <comment>subject</comment>
        <translation>Шифра</translation>
    </message>
    <message>
        <source>VAT</source>
        <comment>subject</comment>
        <translation>PDV</translation>
    </message>
    <message>
        <source>Type</source>
        <comment>subject</comment>
        <translation>Врста</translation>
    </message>
    <message>
        <source>Name</source>
        <comment>subject</comment>
        <translation>Субјекат</translation>
    </message>
    <message>
        <source>Status</source>
        <comment>subject</comment>
        <translation>Статус</translation>
    </message>
    <message>
        <source>Name</source>
        <comment>tax</comment>
        <translation>Порез</translation>
    </message>
    <message>
        <source>Percent</source>
        <comment>tax</comment>
        <translation>Проценат</translation>
    </message>
    <message>
        <source>Tax Group</source>
        <comment>tax</comment>
        <translation>Пореска Група</translation>
    </message>
    <message>
        <source>language Code</source>
        <comment>translation</comment>
        <translation>код</translation>
    </message>
    <message>
        <source>Context</source>
        <comment>translation</comment>
        <translation>Контекст</translation>
    </message>
    <message>
        <source>Text</source>
        <comment>translation</comment>
        <translation>Текст</translation>
    </message>
    <message>
        <source>Translation</source>
        <comment>translation</comment>
        <translation>Превод</translation>
    </message>
    <message>
        <source>Name</source>
        <comment>user</comment>
        <translation>Корисник</translation>
    </message>
    <message>
        <source>Password</source>
        <comment>user</comment>
        <translation>Лозинка</translation>
    </message>
    <message>
        <source>Username</source>
        <comment>user</comment>
        <translation>Корисничко Име</translation>
    </message>
    <message>
        <source>e-mail</source>
        <comment>user</comment>
        <translation>e-mail</translation>
    </message>
    <message>
        <source>Visible</source>
        <comment>user</comment>
        <translation>Видљив</translation>
    </message>
    <message>
        <source>Active</source>
        <comment>user</comment>
        <translation>Активан</translation>
    </message>
    <message>
        <source>End</source>
        <comment>shift</comment>
        <translation>Датум завршетка</translation>
    </message>
    <message>
        <source>Start</source>
        <comment>shift</comment>
        <translation>Датум Почетка</translation>
    </message>
    <message>
        <source>User ID</source>
        <comment>shift</comment>
        <translation>Корисник ID</translation>
    </message>
    <message>
        <source>Vendor</source>
        <comment>card</comment>
        <translation>Издавалац</translation>
    </message>
    <message>
        <source>Subject</source>
        <comment>card</comment>
        <translation>Корисник</translation>
    </message>
    <message>
        <source>Vendor ID</source>
        <comment>card</comment>
        <translation>Издавалац ID</translation>
    </message>
    <message>
        <source>Subject ID</source>
        <comment>card</comment>
        <translation>Корисник ID</translation>
    </message>
    <message>
        <source>Type</source>
        <comment>card</comment>
        <translation>Врста</translation>
    </message>
    <message>
        <source>Code</source>
        <comment>card</comment>
        <translation>Код</translation>
    </message>
    <message>
        <source>Name</source>
        <comment>card</comment>
        <translation>Назив</translation>
    </message>
    <message>
        <source>PIN</source>
        <comment>card</comment>
        <translation>PIN</translation>
    </message>
    <message>
        <source>Valid until</source>
        <comment>card</comment>
        <translation>Важи до</translation>
    </message>
    <message>
        <source>Valid from</source>
        <comment>card</comment>
        <translation>Важи од</translation>
    </message>
    <message>
        <source>Remote ID</source>
        <comment>card</comment>
        <translation>Удаљени ID</translation>
    </message>
    <message>
        <source>Version</source>
        <comment>card</comment>
        <translation>Верзија</translation>
    </message>
    <message>
        <source>Service</source>
        <comment>Item.Type</comment>
        <translation>Сервис</translation>
    </message>
    <message>
        <source>Money</source>
        <comment>Item.Type</comment>
        <translation>Новац</translation>
    </message>
    <message>
        <source>Good</source>
        <comment>Item.Type</comment>
        <translation>Роба</translation>
    </message>
</context>
<context>
    <name>Object</name>
    <message>
        <source>Object %1 not found</source>
        <translation>Објекат %1 није пронађен</translation>
    </message>
</context>
<context>
    <name>AccessControlAdministrationForm</name>
    <message>
        <source>Select</source>
        <comment>crud</comment>
        <translation>Одабери</translation>
    </message>
    <message>
        <source>Delete</source>
        <comment>crud</comment>
        <translation>Обриши</translation>
    </message>
    <message>
        <source>Update</source>
        <comment>crud</comment>
        <translation>Измијени</translation>
    </message>
    <message>
        <source>Insert</source>
        <comment>crud</comment>
        <translation>Додај</translation>
    </message>
</context>
<context>
    <name>AccessCenterForm</name>
    <message>
        <source>Form</source>
        <translation>Администрација Базе Података</translation>
    </message>
</context>
<context>
    <name>AccessControlConfigForm</name>
    <message>
        <source>Form</source>
        <translation>Администрација Базе Података</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>У реду</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сачувај</translation>
    </message>
    <message>
        <source>Save All</source>
        <translation>Сачувај све</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Отвори</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Да</translation>
    </message>
    <message>
        <source>Yes to &amp;All</source>
        <translation>Да за &amp;све</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Не</translation>
    </message>
    <message>
        <source>N&amp;o to All</source>
        <translation>Н&amp;е за све</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Прекини</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Покушај поново</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Занемари</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Затвори</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Одустани</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Одбаци</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Помоћ</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Примени</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Поништи</translation>
    </message>
    <message>
        <source>Restore Defaults</source>
        <translation>Врати подразумевано</translation>
    </message>
</context>
<context>
    <name>QGnomeTheme</name>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;У реду</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Сачувај</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Одустани</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Затвори</translation>
    </message>
    <message>
        <source>Close without Saving</source>
        <translation>Затвори без чувања</translation>
    </message>
</context>
<context>
    <name>QLineEdit</name>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Поништи</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Понови</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>Из&amp;режи</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Копирај</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Налепи</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Обриши</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Означи све</translation>
    </message>
</context>
<context>
    <name>QWidgetTextControl</name>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Поништи</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Понови</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>Из&amp;режи</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Копирај</translation>
    </message>
    <message>
        <source>Copy &amp;Link Location</source>
        <translation>Копирај &amp;адресу везе</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Налепи</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Обриши</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Означи све</translation>
    </message>
</context>
<context>
    <name>RecordEditForm</name>
    <message>
        <source>Form</source>
        <translation>Запис</translation>
    </message>
    <message>
        <source>Delete record?</source>
        <translation>Обрисати запис?</translation>
    </message>
    <message>
        <source>Are you sure that you want to delete current record</source>
        <translation>Да ли сте сигурни да желите да обришете овај запис?</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Обриши</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Одустани</translation>
    </message>
</context>
<context>
    <name>TableAdministrationForm</name>
    <message>
        <source>Form</source>
        <translation>Администрација табеле</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Опште</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Особине</translation>
    </message>
    <message>
        <source>Graph</source>
        <translation>Релације</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Историја</translation>
    </message>
    <message>
        <source>Translation</source>
        <translation>Превод</translation>
    </message>
</context>
<context>
    <name>RecordSelectForm</name>
    <message>
        <source>Form</source>
        <translation>Избор записа</translation>
    </message>
</context>
<context>
    <name>RecordPropertiesAdministrationForm</name>
    <message>
        <source>Form</source>
        <translation>Особине записа</translation>
    </message>
</context>
<context>
    <name>TableGraphAdministrationForm</name>
    <message>
        <source>Form</source>
        <translation>Релације записа</translation>
    </message>
</context>
<context>
    <name>SQLForm</name>
    <message>
        <source>SQLForm</source>
        <translation>SQL упит</translation>
    </message>
</context>
<context>
    <name>ObjectExplorer</name>
    <message>
        <source>Close</source>
        <translation>Затвори</translation>
    </message>
</context>
<context>
    <name>GenericWidget</name>
    <message>
        <source>Form</source>
        <translation>Објекат</translation>
    </message>
    <message>
        <source>Tab 1</source>
        <translation>Сигнали</translation>
    </message>
    <message>
        <source>Tab 2</source>
        <translation>Слотови</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Особине</translation>
    </message>
    <message>
        <source>Search...</source>
        <translation>Претрага…</translation>
    </message>
</context>
<context>
    <name>JobForm</name>
    <message>
        <source>Form</source>
        <translation>Посао</translation>
    </message>
    <message>
        <source>Job name </source>
        <translation>Назив посла </translation>
    </message>
    <message>
        <source>Last Error</source>
        <translation>Последња грешка</translation>
    </message>
</context>
<context>
    <name>ProgressForm</name>
    <message>
        <source>Progress Form</source>
        <translation>Послови у току</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Назив</translation>
    </message>
    <message>
        <source>Jobs</source>
        <translation>Послови</translation>
    </message>
    <message>
        <source>Job progress</source>
        <translation>Напредак посла</translation>
    </message>
</context>
<context>
    <name>IODeviceMonitorForm</name>
    <message>
        <source>Communication monitor</source>
        <translation>Праћење комуникације</translation>
    </message>
    <message>
        <source>Log TX</source>
        <translation>Запис слања (TX)</translation>
    </message>
    <message>
        <source>Log RX</source>
        <translation>Запис пријема (RX)</translation>
    </message>
    <message>
        <source>clear</source>
        <translation>обриши</translation>
    </message>
</context>
<context>
    <name>PortW</name>
    <message>
        <source>Frame</source>
        <translation>Порт</translation>
    </message>
    <message>
        <source>Log TX</source>
        <translation>Запис слања (TX)</translation>
    </message>
    <message>
        <source>Log RX</source>
        <translation>Запис пријема (RX)</translation>
    </message>
</context>
<context>
    <name>GraphicsSelector</name>
    <message>
        <source>Show All</source>
        <translation>Прикажи све</translation>
    </message>
    <message>
        <source>Unable to open file</source>
        <translation>Фајл се не може отворити</translation>
    </message>
    <message>
        <source>Image Files (*.png *.jpg *.bmp)</source>
        <translation>Слике (*.png *.jpg *.bmp)</translation>
    </message>
    <message>
        <source>Konfiguracija (*.json);;All Files (*)</source>
        <translation>Конфигурација (*.json);;Сви фајлови (*)</translation>
    </message>
</context>
<context>
    <name>GraphicsItemForm</name>
    <message>
        <source>Image Files (*.png *.jpg *.bmp)</source>
        <translation>Слике (*.png *.jpg *.bmp)</translation>
    </message>
</context>
<context>
    <name>Datecs</name>
    <message>
        <source>Image Files (*.png *.bmp)</source>
        <translation>Слике (*.png *.bmp)</translation>
    </message>
</context>
<context>
    <name>TableView</name>
    <message>
        <source>Save File</source>
        <translation>Сачувај фајл</translation>
    </message>
</context>
<context>
    <name>PosSync</name>
    <message>
        <source>Unable to open file</source>
        <translation>Фајл се не може отворити</translation>
    </message>
</context>
<context>
    <name>UpdateRun</name>
    <message>
        <source>Application update</source>
        <translation>Ажурирање апликације</translation>
    </message>
</context>
<context>
    <name>ItemBarcodeModel</name>
    <message>
        <source>No item found for barcode </source>
        <translation>Није пронађен артикал за баркод </translation>
    </message>
</context>
<context>
    <name>AccessPointForm</name>
    <message>
        <source>Form is not configured!</source>
        <translation>Форма није конфигурисана!</translation>
    </message>
    <message>
        <source>Object is not asigned</source>
        <translation>Објекат није додељен</translation>
    </message>
    <message>
        <source>%1: object id = %2 not found</source>
        <translation>%1: објекат id = %2 није пронађен</translation>
    </message>
    <message>
        <source>%1: object of class %2 doesn&apos;t extend %3</source>
        <translation>%1: објекат класе %2 не наслеђује %3</translation>
    </message>
</context>
<context>
    <name>DelayReasonDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Разлог накнадне фискализације</translation>
    </message>
    <message>
        <source>TCR operates in the area where there is no Internet available.</source>
        <translation>Наплатни уређај ради у области у којој нема интернета.</translation>
    </message>
    <message>
        <source>TCR is not working and message cannot be created with TCR.</source>
        <translation>Наплатни уређај не ради и порука се не може направити на њему.</translation>
    </message>
    <message>
        <source>There is an issue with the fiscalization service that blocks fiscalization.</source>
        <translation>Проблем са сервисом за фискализацију онемогућава фискализацију.</translation>
    </message>
    <message>
        <source>There is a temporary technical error at TCR side that prevents successful fiscalization.</source>
        <translation>Привремена техничка грешка на наплатном уређају спречава фискализацију.</translation>
    </message>
    <message>
        <source>There is a subsequent sending conditioned by the way of doing business that prevents successful fiscalization.</source>
        <translation>Накнадно слање условљено начином пословања спречава фискализацију.</translation>
    </message>
</context>
<context>
    <name>DBConfigForm</name>
    <message>
        <source>Dialog</source>
        <translation>Подешавање базе података</translation>
    </message>
</context>
<context>
    <name>JSONSelector</name>
    <message>
        <source>Dialog</source>
        <translation>Избор записа</translation>
    </message>
</context>
<context>
    <name>ModelSelectDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Избор</translation>
    </message>
</context>
<context>
    <name>NumpadForm</name>
    <message>
        <source>Dialog</source>
        <translation>Унос броја</translation>
    </message>
</context>
<context>
    <name>FiscalPrinterTaxForm</name>
    <message>
        <source>Form</source>
        <translation>Мапирање пореза</translation>
    </message>
</context>
<context>
    <name>DocumentForm</name>
    <message>
        <source>Form</source>
        <translation>Преглед докумената</translation>
    </message>
</context>
<context>
    <name>PaymentWizardForm</name>
    <message>
        <source>Form</source>
        <translation>Плаћање</translation>
    </message>
</context>
<context>
    <name>CardForm</name>
    <message>
        <source>Form</source>
        <translation>Картица</translation>
    </message>
</context>
<context>
    <name>CardEditForm</name>
    <message>
        <source>Form</source>
        <translation>Измена картице</translation>
    </message>
</context>
<context>
    <name>CardSearchForm</name>
    <message>
        <source>Form</source>
        <translation>Претрага картица</translation>
    </message>
</context>
<context>
    <name>LocationForm</name>
    <message>
        <source>Form</source>
        <translation>Локација</translation>
    </message>
</context>
<context>
    <name>SubjectCardForm</name>
    <message>
        <source>Form</source>
        <translation>Картице субјекта</translation>
    </message>
</context>
<context>
    <name>KoncentratorFr</name>
    <message>
        <source>Form</source>
        <translation>Концентратор</translation>
    </message>
</context>
<context>
    <name>LayoutForm</name>
    <message>
        <source>Form</source>
        <translation>Распоред</translation>
    </message>
</context>
<context>
    <name>MessagePopupForm</name>
    <message>
        <source>Form</source>
        <translation>Грешке</translation>
    </message>
</context>
<context>
    <name>SubjectEditForm</name>
    <message>
        <source>Form</source>
        <translation>Субјект</translation>
    </message>
</context>
<context>
    <name>SubjectForm</name>
    <message>
        <source>Form</source>
        <translation>Субјекти</translation>
    </message>
</context>
<context>
    <name>DocumentSubjectForm</name>
    <message>
        <source>Form</source>
        <translation>Субјекти документа</translation>
    </message>
</context>
<context>
    <name>CardReaderForm</name>
    <message>
        <source>Form</source>
        <translation>Читач картица</translation>
    </message>
</context>
<context>
    <name>StockForm</name>
    <message>
        <source>Form</source>
        <translation>Залихе</translation>
    </message>
</context>
<context>
    <name>KeyPadForm</name>
    <message>
        <source>Form</source>
        <translation>Тастатура</translation>
    </message>
</context>
<context>
    <name>IODeviceForm</name>
    <message>
        <source>Form</source>
        <translation>Улази и излази</translation>
    </message>
</context>
<context>
    <name>DisplayForm</name>
    <message>
        <source>Form</source>
        <translation>Дисплеј</translation>
    </message>
</context>
<context>
    <name>TruckScaleForm</name>
    <message>
        <source>Form</source>
        <translation>Колска вага</translation>
    </message>
</context>
<context>
    <name>DigitalValueForm</name>
    <message>
        <source>Form</source>
        <translation>Дигитална вредност</translation>
    </message>
</context>
<context>
    <name>CheckBox2</name>
    <message>
        <source>Form</source>
        <translation>Избор</translation>
    </message>
</context>
<context>
    <name>WebReaderForm</name>
    <message>
        <source>Form</source>
        <translation>Web читач</translation>
    </message>
</context>
<context>
    <name>CamelFr</name>
    <message>
        <source>Form</source>
        <translation>Фискални штампач</translation>
    </message>
</context>
<context>
    <name>CamelW</name>
    <message>
        <source>Form</source>
        <translation>Фискални штампач</translation>
    </message>
</context>
<context>
    <name>CustomW</name>
    <message>
        <source>Form</source>
        <translation>Фискални штампач</translation>
    </message>
</context>
<context>
    <name>DatecsW</name>
    <message>
        <source>Form</source>
        <translation>Фискални штампач</translation>
    </message>
</context>
<context>
    <name>StampacFr</name>
    <message>
        <source>Frame</source>
        <translation>Штампач</translation>
    </message>
</context>
</TS>
