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
  (20, 'sizes', '{{Proporcije Korpa,Pretraga~400,600}}'),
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
UPDATE migration SET apply_time = UNIX_TIMESTAMP() WHERE apply_time IS NULL;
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
INSERT INTO shift (number, user_id, start) VALUES (1, {{ID Korisnika~1339}}, UTC_TIMESTAMP());
INSERT INTO report (type, code, name, path) VALUES
  ('lime', 'invoice', 'Račun', '/data/report/invoice.lrxml'),
  ('lime', 'invoice-tax-free', 'Račun bez PDV-a', '/data/report/invoice-tax-free.lrxml'),
  ('lime', 'return', 'Povrat', '/data/report/return.lrxml'),
  ('lime', 'trial', 'Probni račun', '/data/report/trial.lrxml'),
  ('lime', 'deposit', 'Depozit', '/data/report/deposit.lrxml'),
  ('lime', 'items', 'Spisak artikala', '/data/report/item-list.lrxml');
