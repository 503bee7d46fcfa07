-- Complete till with Montenegrin e-fiscalization and an ESC/POS receipt printer.
INSERT INTO object (id, path, `group`, class, name, active) VALUES
  (1, '/log', 'Applikacija', 'MessageHandler', 'Log Poruke', 1),
  (2, '/updater', 'Gui', 'Updater', 'Update Manager', 1),
  (3, '/tray', 'Gui', 'SystemTrayIcon', 'Tray', 1),
  (4, '/gui/tab/2log', 'Gui', 'MessageLoggerForm', 'Poruke', 1),
  (5, '/gui/tab', 'Gui', 'StackedWidget', 'central widget', 1),
  (6, '/fp-port', 'Uredjaji', '{{Klasa Port za fp~SerialPort}}', 'Port za štampač', {{PortAktivan~0}}),
  (7, '/efi', 'Fiskalizacija', '{{Fiskalizator~VostranaFiscalizer}}', '{{Fiskalizator~VostranaFiscalizer}}', 1),
  (8, '/pos-sync', 'Sinhronizacija', 'PosSync', 'PosSync', 1),
  (9, '/gui', 'Gui', 'MainWindow', 'POS', 1),
  (10, '/on-logger', 'Applikacija', 'PowerLogger', 'Loger aktivnosti aplikacije', 0),
  (11, '/table-menu', 'Gui', 'TableAdministrationMenu', 'Administracija Baze', 1),
  (12, '/', 'Applikacija', '', 'Main App', 0),
  (13, '/gui/tab/1h/2tab/1touch', 'Gui', 'ItemPickerForm', 'Izbor Artikala', 0),
  (14, '/tools', 'Gui', 'ToolsMenu', 'Alati', 1),
  (15, '/gui/tab/1h/1retail', 'Gui', 'Retail', 'Prodaja', 1),
  (17, '/bc', 'Uredjaji', 'KeyPad', 'BarCode adapter', 1),
  (18, '/bc-port', 'Uredjaji', 'SerialPort', 'Serijski port za barcode', 0),
  (19, '/gui/tab/1h/2tab/2scan', 'Gui', 'ItemSimpleSearchForm', 'Pretraga Artikala', 0),
  (20, '/gui/tab/1h', 'Gui', 'Splitter', 'Prodaja', 1),
  (21, '/gui/tab/1h/2tab', 'Gui', 'TabWidget', 'Izbor TAB', 1),
  (23, '/fp-menu', 'Gui', 'FiscalPrinterMenu', 'Fiskalizacija', 1),
  (24, '/pos-menu', 'Gui', 'RetailMenu', 'Pregled Prodaje', 1),
  (25, '/gui/tab/1h/2tab/2touch', 'Gui', 'CollectionPickerForm', 'Pregled artikala po grupama', 1),
  (26, '/pos-sync-menu', 'Gui', 'PosSyncMenu', 'Sinhronizacija', 1),
  (27, '/crps', 'Applikacija', '{{Javni registar subjekata~CRPSClient}}', 'CRPS', 1),
  (28, '/cipher', 'Fiskalizacija', '{{Kripto Klasa~OpenSSLCipher}}', '{{Kripto Klasa~OpenSSLCipher}}', 1),
  (29, '/fp', 'Uredjaji', '{{Štampač računa~EFIThermalPrinter}}', 'EFIThermalPrinter', {{Enable ESC/POS~1}});
INSERT INTO object_connection (id, emiter_id, `signal`, receiver_id, `slot`, active) VALUES
  (1, '/log', '2onCritical(QString)', '/tray', '1showWarningMessage(QString)', 1),
  (2, '/fp-port', '2received(QByteArray)', '/fp', '1read(QByteArray)', {{PortAktivan~0}}),
  (3, '/fp', '2sent(QByteArray)', '/fp-port', '1write(QByteArray)', {{PortAktivan~0}}),
  (4, '/fp', '2zReportCompleted(double,int)', '/fp', '1deleteAllItems()', 0),
  (5, '/bc-port', '2received(QByteArray)', '/bc', '1read(QByteArray)', 0),
  (6, '/bc', '2inputString(QString)', '19', '1barCodeInput(QString)', 0),
  (9, '25', '2itemSelected(Item*)', '15', '1addItem(Item*)', 1);
INSERT INTO object_property (object_id, name, value) VALUES
  (2, 'url', '{{Url za nove verzije~https://pelkari.me/update.php}}?scenario={{scenario~efi-test}}'),
  (2, 'scenario', '{{scenario~efi-test}}'),
  (2, '', 'update()'),
  (3, 'defaultIcon', '://RES/Vostrana.png'),
  (3, 'widget', '/gui'),
  (3, 'visible', 'true'),
  (3, '', 'addMenu(/fp-menu)'),
  (6, 'address', '{{Port za fiskalni adresa~00:AA:11:BB:22:CC}}'),
  (8, '', 'load()'),
  (8, '', 'push()'),
  (8, '', 'timepull(6,10)'),
  (8, 'storeId', '{{ID Magacina~-358}}'),
  (7, 'Sync::url', '{{Url za sinhronizaciju~https://pelkari.me/pelkari/efi-sync.php}}'),
  (7, 'Sync::remoteId', '{{ID Kase~87}}'),
  (7, 'company', '{{PIB Preduzeca~}}'),
  (7, 'store', '{{Fiskalni kod magacina~}}'),
  (7, 'device', '{{Fiskalni kod kase~}}'),
  (7, 'software', '{{Fiskalni kod softvera~}}'),
  (8, 'requireStock', '{{Da li su zalihe obavezne~1}}'),
  (8, 'companyId', '{{ID Preduzeca~234123}}'),
  (8, 'printer', '/fp'),
  (9, '', 'init()'),
  (9, '', 'show()'),
  (9, '', 'responsive()'),
  (10, 'name', 'Aplikacija ukljucena'),
  (10, 'value', '0'),
  (10, 'value', '220'),
  (10, 'interval', '60000'),
  (11, 'tables', '*'),
  (13, 'iconFolder', './icon/'),
  (13, 'columns', '8'),
  (13, 'sizes', '270,370'),
  (14, '', 'generatePortMonitorMenu()'),
  (15, '', 'responsive()'),
  (18, 'address', '/dev/ttyUSB1'),
  (18, 'baudRate', '115200'),
  (20, 'sizes', '{{Proporcije Korpa,Pretraga~400,0}}'),
  (21, 'currentIndex', '0'),
  (23, 'printer', '/fp'),
  (24, 'retailId', '0'),
  (26, 'posSync', '/pos-sync'),
  (28, 'password', '{{Lozinka sertifikata~}}'),
  (28, 'certificate', './data/fiscal/{{ID Sertifikata~}}.pfx'),
  (29, 'paperWidth', '{{Sirina papira mm~80}}'),
  (29, 'textWidth', '{{Linija teksta znakova~48}}'),
  (29, 'imageMode', '{{Komanda za sliku~27}}'),
  (29, 'qrMode', '{{QR Komanda~0}}'),
  (29, 'qrCorrection', '{{QR Korekcija~49}}'),
  (29, 'qrSize', '{{QR Veličina~4}}'),
  (29, 'textEncoding', '{{Printer Encoding~IBM852}}'),
  (29, 'codePage', '{{Printer Code Page~18}}'),
  (29, 'pixelWidth', '{{Sirina papira px~576}}');
-- The receipt printer's port takes the settings its class has: a serial line
-- its speed, a TCP socket its port number, and the socket starts with start().
INSERT INTO object_property (object_id, name, value)
  SELECT id, 'baudRate', '{{Brzina porta za fp~115200}}' FROM object WHERE id = 6 AND class = 'SerialPort';
INSERT INTO object_property (object_id, name, value)
  SELECT id, 'port', '{{TCP port za fp~9100}}' FROM object WHERE id = 6 AND class = 'TcpSocket';
INSERT INTO object_property (object_id, name, value)
  SELECT id, '', CASE class WHEN 'TcpSocket' THEN 'start()' ELSE 'open()' END FROM object WHERE id = 6;
-- The versions the schema already holds count as applied from now on.
UPDATE migration SET apply_time = CAST(strftime('%s', 'now') AS INTEGER) * 1000 WHERE apply_time IS NULL;
INSERT INTO country (id, name, iso_alpha_2, iso_alpha_3) VALUES
  (1, 'Crna Gora', 'ME', 'MNE'),
  (2, 'Srbija', 'RS', 'SRB'),
  (3, 'Bosna i Hercegovina', 'BA', 'BIH');
INSERT INTO city (country_id, name) VALUES
  (1, 'Podgorica'), (1, 'Nikšić'), (1, 'Bar'), (1, 'Budva'), (1, 'Herceg Novi'),
  (2, 'Beograd'), (2, 'Novi Sad'), (2, 'Niš'), (2, 'Kragujevac'),
  (3, 'Sarajevo'), (3, 'Banja Luka'), (3, 'Mostar');
INSERT INTO subject (id, type, name) VALUES ({{ID Preduzeca~234123}}, 'company', '{{Preduzeca~Preduzece}}');
INSERT INTO subject (id, type, name) VALUES ({{ID Magacina~-358}}, 'store', 'Magacin');
INSERT INTO user (id, name, username, password_hash, flags) VALUES ({{ID Korisnika~1339}}, 'Administrator', 'admin', '4f83d921dc1733350d49b28f9231f861', 1);
-- The start in the form every date-time column holds (local time and its
-- offset, "Z" at offset 0), as the program writes it.
INSERT INTO shift (number, user_id, start) VALUES (1, {{ID Korisnika~1339}}, strftime('%Y-%m-%dT%H:%M:%SZ', 'now'));
INSERT INTO report (type, code, name, path) VALUES
  ('lime', 'invoice', 'Račun', '/data/report/invoice.lrxml'),
  ('lime', 'invoice-tax-free', 'Račun bez PDV-a', '/data/report/invoice-tax-free.lrxml'),
  ('lime', 'return', 'Povrat', '/data/report/return.lrxml'),
  ('lime', 'trial', 'Probni račun', '/data/report/trial.lrxml'),
  ('lime', 'deposit', 'Depozit', '/data/report/deposit.lrxml'),
  ('lime', 'items', 'Spisak artikala', '/data/report/item-list.lrxml'),
  ('lime', 'estimate', 'Predračun', '/data/report/estimate-no-discount.lrxml');
-- Standard document and payment types. A database that already holds types
-- keeps them as they are (they may be its owner's own): each table is filled
-- only while it is empty. Report templates and the tax exemption are looked
-- up by their code, so a type names one that exists or none (0).
--
-- How the switches are chosen, so that the fixed uses work:
--   * Sales invoices (1, 2, 3, 8, 15) share the number series 1, carry lines
--     that must be paid (item 3), take payments and go to the central server
--     after closing (sync 1). Type 1 alone offers the instalment plan. The
--     invoice template prints by itself only for a sale with a customer
--     (report = the first template), the other templates after every close.
--   * Type 2 sells without tax: it needs a customer and carries the note and
--     the exemption (VAT_CL30) that the sales screen puts on the document.
--   * Type 3 takes goods back into stock (stock 1), the inventory 5 states
--     the counted quantity (stock 2), the other sales take from it (-1).
--   * Deposit 9 and withdrawal 10 are numbered in series of their own and
--     carry no lines, so that the fiscal period's start and end make them.
--   * Orders 11 and the types the program gives itself (8, 12, 14, 15, 17,
--     18, deposits) stay out of the sales screen's type menu (active 2)
--     while counting as active elsewhere (copies 17 in the review screen).
--   * Estimates, inventories, item lists, trials and orders take no payment.
--   * Receipts are registered with the tax authority (fiscal 3), and so are
--     the cash deposit (1) and withdrawal (2) of the fiscal day. Summary
--     (12) and corrective (14) invoices go to it as such (fiscal 4).
--     (No semicolon in these comments: the script is split at each one.)
--     Training (16) and copies (17) are the Serbian controller's: not offered.
INSERT INTO tax_exempt (code, name)
SELECT t.code, t.name FROM (SELECT 'VAT_CL30' AS code, 'Posebna oslobođenja (identifikaciona kartica)' AS name) t
WHERE NOT EXISTS (SELECT 1 FROM tax_exempt WHERE code = 'VAT_CL30');
INSERT INTO document_type (id, name, type, customer, stock, item, payment, code, report, fiscal, sync,
                           contact, installment, price, note, active, exempt)
SELECT t.id, t.name, t.type, t.customer, t.stock, t.item, t.payment, t.code,
       COALESCE((SELECT MIN(r.id) FROM report r WHERE r.code = t.rep), 0), t.fiscal, t.sync,
       0, t.installment, 0, t.note, t.active,
       COALESCE((SELECT MIN(e.id) FROM tax_exempt e WHERE e.code = t.exempt), 0)
FROM (
  SELECT 1 AS id, 'RAČUN' AS `name`, 'invoice' AS `type`, 0 AS customer, -1 AS stock, 3 AS item, 1 AS payment, 1 AS code, 'invoice' AS rep, 3 AS fiscal, 1 AS sync, 1 AS installment, NULL AS note, 1 AS active, NULL AS exempt
  UNION ALL
  SELECT 2, 'RAČUN BEZ PDV-A', 'invoice', 1, -1, 3, 1, 1, 'invoice-tax-free', 3, 1, 0, 'Kupac je na osnovu cl. 25 stav 1 tacka 8 Zakona o PDV-u oslobodjen pdv-a na osnovu identifikacione kartice', 1, 'VAT_CL30'
  UNION ALL
  SELECT 3, 'POVRAT OD KUPCA', 'invoice', 0, 1, 3, 1, 1, 'return', 3, 1, 0, NULL, 1, NULL
  UNION ALL
  SELECT 4, 'PREDRAČUN', 'estimate', 0, 0, 1, 0, 4, 'estimate', 0, 1, 0, NULL, 1, NULL
  UNION ALL
  SELECT 5, 'POPIS', 'inventory', 0, 2, 1, 0, 5, NULL, 0, 1, 0, NULL, 1, NULL
  UNION ALL
  SELECT 6, 'LISTA ARTIKALA', 'items', 0, 0, 1, 0, 0, 'items', 0, 0, 0, NULL, 1, NULL
  UNION ALL
  SELECT 7, 'REVERS', 'trial', 1, 0, 1, 0, 0, 'trial', 0, 1, 0, NULL, 1, NULL
  UNION ALL
  SELECT 8, 'RAČUN - REALIZACIJA REVERSA', 'invoice', 1, -1, 3, 1, 1, 'invoice', 3, 1, 0, NULL, 2, NULL
  UNION ALL
  SELECT 9, 'DEPOZIT', 'deposit', 0, 0, 0, 0, 9, 'deposit', 1, 1, 0, NULL, 2, NULL
  UNION ALL
  SELECT 10, 'ISPLATA PROMETA', 'withdraw', 0, 0, 0, 0, 10, 'deposit', 2, 1, 0, NULL, 2, NULL
  UNION ALL
  SELECT 11, 'NARUDŽBA', 'order', 0, 0, 1, 0, 11, NULL, 0, 1, 0, NULL, 2, NULL
  UNION ALL
  SELECT 12, 'SUMARNI RAČUN', 'summary', 1, 0, 3, 1, 12, 'invoice', 4, 1, 0, NULL, 2, NULL
  UNION ALL
  SELECT 13, 'AVANSNI RAČUN', 'advance', 0, 0, 2, 1, 13, 'invoice', 3, 1, 0, NULL, 1, NULL
  UNION ALL
  SELECT 14, 'KOREKTIVNI RAČUN', 'corrective', 0, 0, 3, 1, 14, 'invoice', 4, 1, 0, NULL, 2, NULL
  UNION ALL
  SELECT 15, 'RAČUN - NALOG ZA SERVIS', 'invoice', 1, -1, 3, 1, 1, 'invoice', 3, 1, 0, NULL, 2, NULL
  UNION ALL
  SELECT 16, 'RAČUN OBUKE', 'invoice', 0, 0, 3, 1, 16, NULL, 0, 0, 0, NULL, 0, NULL
  UNION ALL
  SELECT 17, 'KOPIJA RAČUNA', 'invoice', 0, 0, 3, 1, 17, 'invoice', 0, 0, 0, NULL, 0, NULL
  UNION ALL
  SELECT 18, 'NALOG ZA SERVIS', 'service', 1, 0, 1, 0, 18, NULL, 0, 1, 0, NULL, 2, NULL
) t
WHERE NOT EXISTS (SELECT 1 FROM document_type);
-- Card payments name the terminal that took them: one to start with.
INSERT INTO payment_terminal (id, name)
SELECT t.id, t.name FROM (SELECT 1 AS id, 'POS terminal' AS name) t
WHERE NOT EXISTS (SELECT 1 FROM payment_terminal);
INSERT INTO payment_type (id, name, active, fiscal_id, terminal, reference, client, guarantor, contact, installment, `change`, remote_id, due_date, sole, version)
SELECT t.id, t.name, t.active, t.fiscal_id, t.terminal, t.reference, t.client, t.guarantor, t.contact, t.installment, t.`change`, t.remote_id, t.due_date, t.sole, t.version
FROM (
  SELECT 1 AS id, 'Gotovina' AS `name`, 1 AS active, 0 AS fiscal_id, 0 AS terminal, 0 AS reference, 0 AS client, 0 AS guarantor, 0 AS contact, 0 AS installment, 1 AS `change`, 1 AS remote_id, 0 AS due_date, 0 AS sole, NULL AS version
  UNION ALL
  SELECT 2, 'Virman', 1, 4, 0, 0, 1, 0, 0, 0, 0, 2, 1, 1, NULL
  UNION ALL
  SELECT 3, 'Kartica', 1, 3, 1, 1, 0, 0, 0, 0, 0, 3, 0, 0, NULL
  UNION ALL
  SELECT 4, 'Virman/Rate', 1, 4, 0, 0, 1, 0, 1, 1, 0, 2, 1, 1, NULL
  UNION ALL
  SELECT 5, 'Kartica/Rate', 1, 3, 1, 1, 0, 0, 0, 1, 0, 3, 0, 0, NULL
  UNION ALL
  SELECT 6, 'Vaučer', 1, 5, 0, 1, 0, 0, 0, 0, 0, 5, 0, 0, NULL
) t
WHERE NOT EXISTS (SELECT 1 FROM payment_type);
