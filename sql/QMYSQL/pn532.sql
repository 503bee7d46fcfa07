-- NFC card reader station.
INSERT INTO object (id, path, `group`, class, name, active) VALUES
  (1, '/log', 'Applikacija', 'MessageHandler', 'Log Poruke', 1),
  (2, '/updater', 'Gui', 'Updater', 'Updater', 1),
  (3, '/app-logger', 'Applikacija', 'PowerLogger', 'Rad aplikacije', 1),
  (4, '/gui', 'Gui', 'MainWindow', 'ParkingPOS', 1),
  (5, '/gui/tab', 'Gui', 'StackedWidget', 'central widget', 1),
  (6, '/gui/tab/4log', 'Gui', 'MessageLoggerForm', 'Poruke', 1),
  (7, '/tray', 'Gui', 'SystemTrayIcon', 'Tray', 1),
  (8, '/db-admin', 'Gui', 'TableAdministrationMenu', 'Administracija', 1),
  (9, '/tools', 'Gui', 'ToolsMenu', 'Alati', 1),
  (10, '/rf', 'Uredjaji', 'PN532Reader', 'PN532 Citac', 1),
  (11, '/rf-port', 'Uredjaji', 'SerialPort', 'PN532 Port', 1);
INSERT INTO object_connection (id, emiter_id, `signal`, receiver_id, `slot`, active) VALUES
  (1, '/log', '2onCritical(QString)', '/tray', '1showWarningMessage(QString)', 1),
  (2, '/rf-port', '2received(QByteArray)', '/rf', '1read(QByteArray)', 1),
  (3, '/rf', '2sent(QByteArray)', '/rf-port', '1write(QByteArray)', 1);
INSERT INTO object_property (object_id, name, value) VALUES
  (2, 'scenario', 'pelkari'),
  (3, 'name', 'Rad aplikacije'),
  (3, 'value', '0'),
  (3, 'value', '220'),
  (3, 'interval', '60000'),
  (4, '', 'init()'),
  (4, '', 'show()'),
  (7, 'defaultIcon', ':/RES/parking.png'),
  (7, 'widget', '/gui'),
  (7, 'visible', 'true'),
  (8, 'tables', '*'),
  (9, '', 'generatePortMonitorMenu()'),
  (10, 'type', 'mifare'),
  (10, '', 'start()'),
  (11, 'address', '/dev/ttyUSB0'),
  (11, 'baudRate', '115200'),
  (11, '', 'start()');
-- The station's window starts with a login: without a user nobody could
-- log in and the program would end at once.
INSERT INTO user (id, name, username, password_hash, flags) VALUES ({{ID Korisnika~1}}, 'Administrator', 'admin', '4f83d921dc1733350d49b28f9231f861', 1);
-- The versions the schema already holds count as applied from now on.
UPDATE migration SET apply_time = UNIX_TIMESTAMP() WHERE apply_time IS NULL;
