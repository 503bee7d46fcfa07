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
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>U redu</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Sačuvaj</translation>
    </message>
    <message>
        <source>Save All</source>
        <translation>Sačuvaj sve</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Otvori</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Da</translation>
    </message>
    <message>
        <source>Yes to &amp;All</source>
        <translation>Da za &amp;sve</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Ne</translation>
    </message>
    <message>
        <source>N&amp;o to All</source>
        <translation>N&amp;e za sve</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Prekini</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Pokušaj ponovo</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Zanemari</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Zatvori</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Odustani</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Odbaci</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Pomoć</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Primijeni</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Poništi</translation>
    </message>
    <message>
        <source>Restore Defaults</source>
        <translation>Vrati podrazumijevano</translation>
    </message>
</context>
<context>
    <name>QGnomeTheme</name>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;U redu</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Sačuvaj</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Odustani</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Zatvori</translation>
    </message>
    <message>
        <source>Close without Saving</source>
        <translation>Zatvori bez čuvanja</translation>
    </message>
</context>
<context>
    <name>QLineEdit</name>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Poništi</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Ponovi</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>Iz&amp;reži</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopiraj</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Nalijepi</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Obriši</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Označi sve</translation>
    </message>
</context>
<context>
    <name>QWidgetTextControl</name>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Poništi</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Ponovi</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>Iz&amp;reži</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopiraj</translation>
    </message>
    <message>
        <source>Copy &amp;Link Location</source>
        <translation>Kopiraj &amp;adresu veze</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Nalijepi</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Obriši</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Označi sve</translation>
    </message>
</context>
<context>
    <name>RecordEditForm</name>
    <message>
        <source>Form</source>
        <translation>Zapis</translation>
    </message>
    <message>
        <source>Delete record?</source>
        <translation>Obrisati zapis?</translation>
    </message>
    <message>
        <source>Are you sure that you want to delete current record</source>
        <translation>Da li ste sigurni da želite da obrišete ovaj zapis?</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Obriši</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Odustani</translation>
    </message>
</context>
<context>
    <name>TableAdministrationForm</name>
    <message>
        <source>Form</source>
        <translation>Administracija tabele</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Opšte</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Osobine</translation>
    </message>
    <message>
        <source>Graph</source>
        <translation>Relacije</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Istorija</translation>
    </message>
    <message>
        <source>Translation</source>
        <translation>Prevod</translation>
    </message>
</context>
<context>
    <name>RecordSelectForm</name>
    <message>
        <source>Form</source>
        <translation>Izbor zapisa</translation>
    </message>
</context>
<context>
    <name>RecordPropertiesAdministrationForm</name>
    <message>
        <source>Form</source>
        <translation>Osobine zapisa</translation>
    </message>
</context>
<context>
    <name>TableGraphAdministrationForm</name>
    <message>
        <source>Form</source>
        <translation>Relacije zapisa</translation>
    </message>
</context>
<context>
    <name>SQLForm</name>
    <message>
        <source>SQLForm</source>
        <translation>SQL upit</translation>
    </message>
</context>
<context>
    <name>ObjectExplorer</name>
    <message>
        <source>Close</source>
        <translation>Zatvori</translation>
    </message>
</context>
<context>
    <name>GenericWidget</name>
    <message>
        <source>Form</source>
        <translation>Objekat</translation>
    </message>
    <message>
        <source>Tab 1</source>
        <translation>Signali</translation>
    </message>
    <message>
        <source>Tab 2</source>
        <translation>Slotovi</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Osobine</translation>
    </message>
    <message>
        <source>Search...</source>
        <translation>Pretraga…</translation>
    </message>
</context>
<context>
    <name>JobForm</name>
    <message>
        <source>Form</source>
        <translation>Posao</translation>
    </message>
    <message>
        <source>Job name </source>
        <translation>Naziv posla </translation>
    </message>
    <message>
        <source>Last Error</source>
        <translation>Posljednja greška</translation>
    </message>
</context>
<context>
    <name>ProgressForm</name>
    <message>
        <source>Progress Form</source>
        <translation>Poslovi u toku</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Naziv</translation>
    </message>
    <message>
        <source>Jobs</source>
        <translation>Poslovi</translation>
    </message>
    <message>
        <source>Job progress</source>
        <translation>Napredak posla</translation>
    </message>
</context>
<context>
    <name>IODeviceMonitorForm</name>
    <message>
        <source>Communication monitor</source>
        <translation>Praćenje komunikacije</translation>
    </message>
    <message>
        <source>Log TX</source>
        <translation>Zapis slanja (TX)</translation>
    </message>
    <message>
        <source>Log RX</source>
        <translation>Zapis prijema (RX)</translation>
    </message>
    <message>
        <source>clear</source>
        <translation>obriši</translation>
    </message>
</context>
<context>
    <name>PortW</name>
    <message>
        <source>Frame</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Log TX</source>
        <translation>Zapis slanja (TX)</translation>
    </message>
    <message>
        <source>Log RX</source>
        <translation>Zapis prijema (RX)</translation>
    </message>
</context>
<context>
    <name>GraphicsSelector</name>
    <message>
        <source>Show All</source>
        <translation>Prikaži sve</translation>
    </message>
    <message>
        <source>Unable to open file</source>
        <translation>Fajl se ne može otvoriti</translation>
    </message>
    <message>
        <source>Image Files (*.png *.jpg *.bmp)</source>
        <translation>Slike (*.png *.jpg *.bmp)</translation>
    </message>
    <message>
        <source>Konfiguracija (*.json);;All Files (*)</source>
        <translation>Konfiguracija (*.json);;Svi fajlovi (*)</translation>
    </message>
</context>
<context>
    <name>GraphicsItemForm</name>
    <message>
        <source>Image Files (*.png *.jpg *.bmp)</source>
        <translation>Slike (*.png *.jpg *.bmp)</translation>
    </message>
</context>
<context>
    <name>Datecs</name>
    <message>
        <source>Image Files (*.png *.bmp)</source>
        <translation>Slike (*.png *.bmp)</translation>
    </message>
</context>
<context>
    <name>TableView</name>
    <message>
        <source>Save File</source>
        <translation>Sačuvaj fajl</translation>
    </message>
</context>
<context>
    <name>PosSync</name>
    <message>
        <source>Unable to open file</source>
        <translation>Fajl se ne može otvoriti</translation>
    </message>
</context>
<context>
    <name>UpdateRun</name>
    <message>
        <source>Application update</source>
        <translation>Ažuriranje aplikacije</translation>
    </message>
</context>
<context>
    <name>ItemBarcodeModel</name>
    <message>
        <source>No item found for barcode </source>
        <translation>Nije pronađen artikal za barkod </translation>
    </message>
</context>
<context>
    <name>AccessPointForm</name>
    <message>
        <source>Form is not configured!</source>
        <translation>Forma nije konfigurisana!</translation>
    </message>
    <message>
        <source>Object is not asigned</source>
        <translation>Objekat nije dodijeljen</translation>
    </message>
    <message>
        <source>%1: object id = %2 not found</source>
        <translation>%1: objekat id = %2 nije pronađen</translation>
    </message>
    <message>
        <source>%1: object of class %2 doesn&apos;t extend %3</source>
        <translation>%1: objekat klase %2 ne nasljeđuje %3</translation>
    </message>
</context>
<context>
    <name>DelayReasonDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Razlog naknadne fiskalizacije</translation>
    </message>
    <message>
        <source>TCR operates in the area where there is no Internet available.</source>
        <translation>Naplatni uređaj radi u oblasti u kojoj nema interneta.</translation>
    </message>
    <message>
        <source>TCR is not working and message cannot be created with TCR.</source>
        <translation>Naplatni uređaj ne radi i poruka se ne može napraviti na njemu.</translation>
    </message>
    <message>
        <source>There is an issue with the fiscalization service that blocks fiscalization.</source>
        <translation>Problem sa servisom za fiskalizaciju onemogućava fiskalizaciju.</translation>
    </message>
    <message>
        <source>There is a temporary technical error at TCR side that prevents successful fiscalization.</source>
        <translation>Privremena tehnička greška na naplatnom uređaju sprječava fiskalizaciju.</translation>
    </message>
    <message>
        <source>There is a subsequent sending conditioned by the way of doing business that prevents successful fiscalization.</source>
        <translation>Naknadno slanje uslovljeno načinom poslovanja sprječava fiskalizaciju.</translation>
    </message>
</context>
<context>
    <name>DBConfigForm</name>
    <message>
        <source>Dialog</source>
        <translation>Podešavanje baze podataka</translation>
    </message>
</context>
<context>
    <name>JSONSelector</name>
    <message>
        <source>Dialog</source>
        <translation>Izbor zapisa</translation>
    </message>
</context>
<context>
    <name>ModelSelectDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Izbor</translation>
    </message>
</context>
<context>
    <name>NumpadForm</name>
    <message>
        <source>Dialog</source>
        <translation>Unos broja</translation>
    </message>
</context>
<context>
    <name>FiscalPrinterTaxForm</name>
    <message>
        <source>Form</source>
        <translation>Mapiranje poreza</translation>
    </message>
</context>
<context>
    <name>DocumentForm</name>
    <message>
        <source>Form</source>
        <translation>Pregled dokumenata</translation>
    </message>
</context>
<context>
    <name>PaymentWizardForm</name>
    <message>
        <source>Form</source>
        <translation>Plaćanje</translation>
    </message>
</context>
<context>
    <name>CardForm</name>
    <message>
        <source>Form</source>
        <translation>Kartica</translation>
    </message>
</context>
<context>
    <name>CardEditForm</name>
    <message>
        <source>Form</source>
        <translation>Izmjena kartice</translation>
    </message>
</context>
<context>
    <name>CardSearchForm</name>
    <message>
        <source>Form</source>
        <translation>Pretraga kartica</translation>
    </message>
</context>
<context>
    <name>LocationForm</name>
    <message>
        <source>Form</source>
        <translation>Lokacija</translation>
    </message>
</context>
<context>
    <name>SubjectCardForm</name>
    <message>
        <source>Form</source>
        <translation>Kartice subjekta</translation>
    </message>
</context>
<context>
    <name>KoncentratorFr</name>
    <message>
        <source>Form</source>
        <translation>Koncentrator</translation>
    </message>
</context>
<context>
    <name>LayoutForm</name>
    <message>
        <source>Form</source>
        <translation>Raspored</translation>
    </message>
</context>
<context>
    <name>MessagePopupForm</name>
    <message>
        <source>Form</source>
        <translation>Greške</translation>
    </message>
</context>
<context>
    <name>SubjectEditForm</name>
    <message>
        <source>Form</source>
        <translation>Subjekt</translation>
    </message>
</context>
<context>
    <name>SubjectForm</name>
    <message>
        <source>Form</source>
        <translation>Subjekti</translation>
    </message>
</context>
<context>
    <name>DocumentSubjectForm</name>
    <message>
        <source>Form</source>
        <translation>Subjekti dokumenta</translation>
    </message>
</context>
<context>
    <name>CardReaderForm</name>
    <message>
        <source>Form</source>
        <translation>Čitač kartica</translation>
    </message>
</context>
<context>
    <name>StockForm</name>
    <message>
        <source>Form</source>
        <translation>Zalihe</translation>
    </message>
</context>
<context>
    <name>KeyPadForm</name>
    <message>
        <source>Form</source>
        <translation>Tastatura</translation>
    </message>
</context>
<context>
    <name>IODeviceForm</name>
    <message>
        <source>Form</source>
        <translation>Ulazi i izlazi</translation>
    </message>
</context>
<context>
    <name>DisplayForm</name>
    <message>
        <source>Form</source>
        <translation>Displej</translation>
    </message>
</context>
<context>
    <name>TruckScaleForm</name>
    <message>
        <source>Form</source>
        <translation>Kolska vaga</translation>
    </message>
</context>
<context>
    <name>DigitalValueForm</name>
    <message>
        <source>Form</source>
        <translation>Digitalna vrijednost</translation>
    </message>
</context>
<context>
    <name>CheckBox2</name>
    <message>
        <source>Form</source>
        <translation>Izbor</translation>
    </message>
</context>
<context>
    <name>WebReaderForm</name>
    <message>
        <source>Form</source>
        <translation>Web čitač</translation>
    </message>
</context>
<context>
    <name>CamelFr</name>
    <message>
        <source>Form</source>
        <translation>Fiskalni štampač</translation>
    </message>
</context>
<context>
    <name>CamelW</name>
    <message>
        <source>Form</source>
        <translation>Fiskalni štampač</translation>
    </message>
</context>
<context>
    <name>CustomW</name>
    <message>
        <source>Form</source>
        <translation>Fiskalni štampač</translation>
    </message>
</context>
<context>
    <name>DatecsW</name>
    <message>
        <source>Form</source>
        <translation>Fiskalni štampač</translation>
    </message>
</context>
<context>
    <name>StampacFr</name>
    <message>
        <source>Frame</source>
        <translation>Štampač</translation>
    </message>
</context>
</TS>
