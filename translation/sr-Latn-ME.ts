<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sr_ME">
<context>
    <name>Baza</name>
    <message>
        <source>Access Record</source>
        <translation>Kontrola Pristupa</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>Dokument</translation>
    </message>
    <message>
        <source>Document Item</source>
        <translation>Stavke Dokumenta</translation>
    </message>
    <message>
        <source>Fiscal Closure</source>
        <translation>Fiskalna Zaključenja</translation>
    </message>
    <message>
        <source>Item</source>
        <translation>Artikli</translation>
    </message>
    <message>
        <source>Item Group</source>
        <translation>Vrste Artikala</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Jezici</translation>
    </message>
    <message>
        <source>Object</source>
        <translation>Objekti</translation>
    </message>
    <message>
        <source>Payment</source>
        <translation>Plaćanja</translation>
    </message>
    <message>
        <source>Property</source>
        <translation>Osobine</translation>
    </message>
    <message>
        <source>Script</source>
        <translation>Skripte</translation>
    </message>
    <message>
        <source>Sequence</source>
        <translation>Sekvence</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Subjekti</translation>
    </message>
    <message>
        <source>Document Type</source>
        <translation>Vrste dokumenata</translation>
    </message>
    <message>
        <source>Payment Type</source>
        <translation>Vrste plaćanja</translation>
    </message>
    <message>
        <source>Tax</source>
        <translation>Porezi</translation>
    </message>
    <message>
        <source>Translation</source>
        <translation>Prevodi</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Korisnici</translation>
    </message>
    <message>
        <source>Shift</source>
        <translation>Smjena</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>Promjenljive</translation>
    </message>
    <message>
        <source> [Graph]</source>
        <translation> [Relacije]</translation>
    </message>
    <message>
        <source> [History]</source>
        <translation> [Istorija]</translation>
    </message>
    <message>
        <source> [Property]</source>
        <translation> [Osobine]</translation>
    </message>
    <message>
        <source> [Translation]</source>
        <translation> [Prevod]</translation>
    </message>
    <message>
        <source>ID</source>
        <comment>subject_graph</comment>
        <translation>ID</translation>
    </message>
    <message>
        <source>Layer</source>
        <comment>subject_graph</comment>
        <translation>Sloj</translation>
    </message>
    <message>
        <source>Parent ID</source>
        <comment>subject_graph</comment>
        <translation>Roditelj ID</translation>
    </message>
    <message>
        <source>Parent</source>
        <comment>subject_graph</comment>
        <translation>Roditelj</translation>
    </message>
    <message>
        <source>Child ID</source>
        <comment>subject_graph</comment>
        <translation>Dijete ID</translation>
    </message>
    <message>
        <source>Child</source>
        <comment>subject_graph</comment>
        <translation>Dijete</translation>
    </message>
    <message>
        <source>Name</source>
        <comment>subject_graph</comment>
        <translation>Naziv</translation>
    </message>
    <message>
        <source>Weight</source>
        <comment>subject_graph</comment>
        <translation>Težina</translation>
    </message>
    <message>
        <source>Insert</source>
        <comment>crud</comment>
        <translation>Dodaj</translation>
    </message>
    <message>
        <source>Update</source>
        <comment>crud</comment>
        <translation>Izmijeni</translation>
    </message>
    <message>
        <source>Delete</source>
        <comment>crud</comment>
        <translation>Obriši</translation>
    </message>
    <message>
        <source>Select</source>
        <comment>crud</comment>
        <translation>Odaberi</translation>
    </message>
    <message>
        <source>Revert</source>
        <comment>crud</comment>
        <translation>Odustani</translation>
    </message>
    <message>
        <source>Commit</source>
        <comment>crud</comment>
        <translation>Potvr</translation>
    </message>
    <message>
        <source>Type</source>
        <comment>document</comment>
        <translation>Vrsta</translation>
    </message>
    <message>
        <source>Customer ID</source>
        <comment>document</comment>
        <translation>Kupac ID</translation>
    </message>
    <message>
        <source>Supplier ID</source>
        <comment>document</comment>
        <translation>Dobavljač ID</translation>
    </message>
    <message>
        <source>Decription</source>
        <comment>document</comment>
        <translation>Opis</translation>
    </message>
    <message>
        <source>Issue Date</source>
        <comment>document</comment>
        <translation>Datum Izdavanja</translation>
    </message>
    <message>
        <source>Receipt Date</source>
        <comment>document</comment>
        <translation>Datum Prijema</translation>
    </message>
    <message>
        <source>Due Date</source>
        <comment>document</comment>
        <translation>Datum Isteka</translation>
    </message>
    <message>
        <source>Payment Date</source>
        <comment>document</comment>
        <translation>Datum Plaćanja</translation>
    </message>
    <message>
        <source>Status</source>
        <comment>document</comment>
        <translation>Status</translation>
    </message>
    <message>
        <source>Document ID</source>
        <comment>document_item</comment>
        <translation>Dokument ID</translation>
    </message>
    <message>
        <source>Item ID</source>
        <comment>document_item</comment>
        <translation>Artikal ID</translation>
    </message>
    <message>
        <source>Decription</source>
        <comment>document_item</comment>
        <translation>Opis</translation>
    </message>
    <message>
        <source>Quantity</source>
        <comment>document_item</comment>
        <translation>Količina</translation>
    </message>
    <message>
        <source>Price</source>
        <comment>document_item</comment>
        <translation>Cijena</translation>
    </message>
    <message>
        <source>Discount</source>
        <comment>document_item</comment>
        <translation>Popust</translation>
    </message>
    <message>
        <source>Closure seq</source>
        <comment>fiscal_closure</comment>
        <translation>Broj Zaključenja</translation>
    </message>
    <message>
        <source>Total</source>
        <comment>fiscal_closure</comment>
        <translation>Ukupno</translation>
    </message>
    <message>
        <source>Close Date</source>
        <comment>fiscal_closure</comment>
        <translation>Datum Zaključenja</translation>
    </message>
    <message>
        <source>Start Date</source>
        <comment>fiscal_closure</comment>
        <translation>Datum od</translation>
    </message>
    <message>
        <source>Collection ID</source>
        <comment>item</comment>
        <translation>Kolekcija</translation>
    </message>
    <message>
        <source>Tax ID</source>
        <comment>item</comment>
        <translation>Porez ID</translation>
    </message>
    <message>
        <source>Type</source>
        <comment>item</comment>
        <translation>Vrsta</translation>
    </message>
    <message>
        <source>Name</source>
        <comment>item</comment>
        <translation>Naziv</translation>
    </message>
    <message>
        <source>Measure</source>
        <comment>item</comment>
        <translation>Mjera</translation>
    </message>
    <message>
        <source>Price</source>
        <comment>item</comment>
        <translation>Cijena</translation>
    </message>
    <message>
        <source>Code</source>
        <comment>language</comment>
        <translation>Kod</translation>
    </message>
    <message>
        <source>Name</source>
        <comment>language</comment>
        <translation>Jezik</translation>
    </message>
    <message>
        <source>Class</source>
        <comment>object</comment>
        <translation>Klasa</translation>
    </message>
    <message>
        <source>Name</source>
        <comment>object</comment>
        <translation>Naziv</translation>
    </message>
    <message>
        <source>Config</source>
        <comment>object</comment>
        <translation>Konfiguracija</translation>
    </message>
    <message>
        <source>Active</source>
        <comment>object</comment>
        <translation>Aktivan</translation>
    </message>
    <message>
        <source>Address</source>
        <comment>subject</comment>
        <translation>Adresa</translation>
    </message>
    <message>
        <source>Code</source>
        <comment>subject</comment>
        <translation>Šifra</translation>
    </message>
    <message>
        <source>VAT</source>
        <comment>subject</comment>
        <translation>PDV</translation>
    </message>
    <message>
        <source>Type</source>
        <comment>subject</comment>
        <translation>Vrsta</translation>
    </message>
    <message>
        <source>Name</source>
        <comment>subject</comment>
        <translation>Subjekat</translation>
    </message>
    <message>
        <source>Status</source>
        <comment>subject</comment>
        <translation>Status</translation>
    </message>
    <message>
        <source>Name</source>
        <comment>tax</comment>
        <translation>Porez</translation>
    </message>
    <message>
        <source>Percent</source>
        <comment>tax</comment>
        <translation>Procenat</translation>
    </message>
    <message>
        <source>Tax Group</source>
        <comment>tax</comment>
        <translation>Poreska Grupa</translation>
    </message>
    <message>
        <source>language Code</source>
        <comment>translation</comment>
        <translation>kod</translation>
    </message>
    <message>
        <source>Context</source>
        <comment>translation</comment>
        <translation>Kontekst</translation>
    </message>
    <message>
        <source>Text</source>
        <comment>translation</comment>
        <translation>Tekst</translation>
    </message>
    <message>
        <source>Translation</source>
        <comment>translation</comment>
        <translation>Prevod</translation>
    </message>
    <message>
        <source>Name</source>
        <comment>user</comment>
        <translation>Korisnik</translation>
    </message>
    <message>
        <source>Password</source>
        <comment>user</comment>
        <translation>Lozinka</translation>
    </message>
    <message>
        <source>Username</source>
        <comment>user</comment>
        <translation>Korisničko Ime</translation>
    </message>
    <message>
        <source>e-mail</source>
        <comment>user</comment>
        <translation>e-mail</translation>
    </message>
    <message>
        <source>Visible</source>
        <comment>user</comment>
        <translation>Vidljiv</translation>
    </message>
    <message>
        <source>Active</source>
        <comment>user</comment>
        <translation>Aktivan</translation>
    </message>
    <message>
        <source>End</source>
        <comment>shift</comment>
        <translation>Datum završetka</translation>
    </message>
    <message>
        <source>Start</source>
        <comment>shift</comment>
        <translation>Datum Početka</translation>
    </message>
    <message>
        <source>User ID</source>
        <comment>shift</comment>
        <translation>Korisnik ID</translation>
    </message>
    <message>
        <source>Vendor</source>
        <comment>card</comment>
        <translation>Izdavalac</translation>
    </message>
    <message>
        <source>Subject</source>
        <comment>card</comment>
        <translation>Korisnik</translation>
    </message>
    <message>
        <source>Vendor ID</source>
        <comment>card</comment>
        <translation>Izdavalac ID</translation>
    </message>
    <message>
        <source>Subject ID</source>
        <comment>card</comment>
        <translation>Korisnik ID</translation>
    </message>
    <message>
        <source>Type</source>
        <comment>card</comment>
        <translation>Vrsta</translation>
    </message>
    <message>
        <source>Code</source>
        <comment>card</comment>
        <translation>Kod</translation>
    </message>
    <message>
        <source>Name</source>
        <comment>card</comment>
        <translation>Naziv</translation>
    </message>
    <message>
        <source>PIN</source>
        <comment>card</comment>
        <translation>PIN</translation>
    </message>
    <message>
        <source>Valid until</source>
        <comment>card</comment>
        <translation>Važi do</translation>
    </message>
    <message>
        <source>Valid from</source>
        <comment>card</comment>
        <translation>Važi od</translation>
    </message>
    <message>
        <source>Remote ID</source>
        <comment>card</comment>
        <translation>Udaljeni ID</translation>
    </message>
    <message>
        <source>Version</source>
        <comment>card</comment>
        <translation>Verzija</translation>
    </message>
    <message>
        <source>Service</source>
        <comment>Item.Type</comment>
        <translation>Servis</translation>
    </message>
    <message>
        <source>Money</source>
        <comment>Item.Type</comment>
        <translation>Novac</translation>
    </message>
    <message>
        <source>Good</source>
        <comment>Item.Type</comment>
        <translation>Roba</translation>
    </message>
</context>
<context>
    <name>Object</name>
    <message>
        <source>Object %1 not found</source>
        <translation>Object %1 not found</translation>
    </message>
</context>
<context>
    <name>AccessControlAdministrationForm</name>
    <message>
        <source>Select</source>
        <comment>crud</comment>
        <translation>Odaberi</translation>
    </message>
    <message>
        <source>Delete</source>
        <comment>crud</comment>
        <translation>Obriši</translation>
    </message>
    <message>
        <source>Update</source>
        <comment>crud</comment>
        <translation>Izmijeni</translation>
    </message>
    <message>
        <source>Insert</source>
        <comment>crud</comment>
        <translation>Dodaj</translation>
    </message>
</context>
<context>
    <name>AccessCenterForm</name>
    <message>
        <source>Form</source>
        <translation>Administracija Baze Podataka</translation>
    </message>
</context>
<context>
    <name>AccessControlConfigForm</name>
    <message>
        <source>Form</source>
        <translation>Administracija Baze Podataka</translation>
    </message>
</context>
</TS>
