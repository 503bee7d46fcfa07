-- Complete till without a fiscal device: sales are collected and synchronised.
INSERT INTO object (id, path, `group`, class, name, active) VALUES
  (1, '/log', 'Applikacija', 'CoreMessageHandler', 'Log Poruke', 1),
  (2, '/updater', 'Gui', 'Updater', 'Update Manager', 0),
  (3, '/tray', 'Gui', 'SystemTrayIcon', 'Tray', 1),
  (4, '/gui/form/2log', 'Gui', 'MessageLoggerForm', 'Poruke', 1),
  (5, '/gui/form', 'Gui', 'StackedWidget', 'central widget', 1),
  (8, '/pos-sync', 'Sinhronizacija', 'PosSync', 'PosSync', 1),
  (9, '/gui', 'Gui', 'MainWindow', 'POS', 1),
  (10, '/on-logger', 'Applikacija', 'PowerLogger', 'Loger aktivnosti aplikacije', 0),
  (11, '/table-menu', 'Gui', 'TableAdministrationMenu', 'Administracija Baze', 1),
  (12, '/', 'Applikacija', '', 'Main App', 0),
  (13, '/gui/tab/1h/2tab/1touch', 'Gui', 'ItemPickerForm', 'Izbor Artikala', 0),
  (14, '/tools', 'Gui', 'ToolsMenu', 'Alati', 1),
  (15, '/gui/form/1retail', 'Gui', 'Retail', 'Prodaja', 1),
  (17, '/bc', 'Uredjaji', 'KeyPad', 'BarCode adapter', 1),
  (18, '/bc-port', 'Uredjaji', 'SerialPort', 'Serijski port za barcode', 0),
  (19, '/gui/tab/1h/2tab/2scan', 'Gui', 'ItemSimpleSearchForm', 'Pretraga Artikala', 0),
  (20, '/gui/tab/1h', 'Gui', 'Splitter', 'Prodaja', 0),
  (21, '/gui/tab/1h/2tab', 'Gui', 'TabWidget', 'Izbor TAB', 0),
  (24, '/pos-menu', 'Gui', 'RetailMenu', 'Pregled Prodaje', 1),
  (25, '/gui/tab/1h/2tab/2touch', 'Gui', 'CollectionPickerForm', 'Pregled artikala po grupama', 0),
  (26, '/pos-sync-menu', 'Gui', 'PosSyncMenu', 'Sinhronizacija', 1);
INSERT INTO object_connection (id, emiter_id, `signal`, receiver_id, `slot`, active) VALUES
  (1, '/log', '2onCritical(QString)', '/tray', '1showWarningMessage(QString)', 1),
  (2, '/fp-port', '2received(QByteArray)', '/fp', '1read(QByteArray)', 0),
  (3, '/fp', '2sent(QByteArray)', '/fp-port', '1write(QByteArray)', 0),
  (5, '/bc-port', '2received(QByteArray)', '/bc', '1read(QByteArray)', 0),
  (6, '/bc', '2inputString(QString)', '19', '1barCodeInput(QString)', 0),
  (9, '25', '2itemSelected(Item*)', '15', '1addItem(Item*)', 0);
INSERT INTO object_property (object_id, name, value) VALUES
  (2, 'url', 'https://pelkari.me/update.php'),
  (2, 'scenario', '{{scenario~collector}}'),
  (2, '', 'update()'),
  (3, 'defaultIcon', '://RES/Vostrana.png'),
  (3, 'widget', '/gui'),
  (3, 'visible', 'true'),
  (3, '', 'addMenu(/fp-menu)'),
  (8, 'storeId', '{{Id Magacina~-237}}'),
  (8, 'url', '{{Url za sinhronizaciju~https://pelkari.me/pelkari/csync.php}}?id={{ID Kase~96}}'),
  (8, '', 'load()'),
  (8, '', 'push()'),
  (8, 'companyId', '{{ID Preduzeca~182019}}'),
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
  (15, 'printFreeItem', 'true'),
  (15, 'itemLowWarning', 'false'),
  (15, '', 'responsive()'),
  (18, 'address', '/dev/ttyUSB1'),
  (18, 'baudRate', '115200'),
  (20, 'sizes', '{{Proporcije Korpa,Pretraga~600,0}}'),
  (21, 'currentIndex', '0'),
  (24, 'retailId', '0'),
  (26, 'posSync', '/pos-sync');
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
INSERT INTO subject (id, type, name) VALUES ({{ID Preduzeca~182019}}, 'company', '{{Preduzeca~Preduzece}}');
INSERT INTO subject (id, type, name) VALUES ({{ID Magacina~-237}}, 'store', 'Magacin');
INSERT INTO user (id, name, username, password_hash, flags) VALUES ({{ID Korisnika~3680}}, 'Administrator', 'admin', '4f83d921dc1733350d49b28f9231f861', 1);
-- The start in the form every date-time column holds (local time and its
-- offset, "Z" at offset 0), as the program writes it.
INSERT INTO shift (number, user_id, start) VALUES (1, {{ID Korisnika~3680}}, strftime('%Y-%m-%dT%H:%M:%SZ', 'now'));
INSERT INTO report (type, code, name, path) VALUES
  ('lime', 'invoice', 'Račun', '/data/report/invoice.lrxml'),
  ('lime', 'invoice-tax-free', 'Račun bez PDV-a', '/data/report/invoice-tax-free.lrxml'),
  ('lime', 'return', 'Povrat', '/data/report/return.lrxml'),
  ('lime', 'trial', 'Probni račun', '/data/report/trial.lrxml'),
  ('lime', 'deposit', 'Depozit', '/data/report/deposit.lrxml'),
  ('lime', 'items', 'Spisak artikala', '/data/report/item-list.lrxml');
