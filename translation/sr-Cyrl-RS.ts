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
</TS>
