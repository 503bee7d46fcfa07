-- SMS gateway station polling the central server's SMS jobs.
INSERT INTO object (id, path, `group`, class, name, active) VALUES
  (1, '/log', 'Applikacija', 'CoreMessageHandler', 'Log Poruke', 1),
  (2, '/updater', 'Gui', 'Updater', 'Update Manager', 1),
  (3, '/tray', 'Gui', 'SystemTrayIcon', 'Tray', 1),
  (4, '/gui/form/2log', 'Gui', 'MessageLoggerForm', 'Poruke', 1),
  (5, '/gui/form', 'Gui', 'StackedWidget', 'central widget', 1),
  (6, '/gui', 'Gui', 'MainWindow', 'POS', 1),
  (7, '/table-menu', 'Gui', 'TableAdministrationMenu', 'Administracija Baze', 1),
  (8, '/tools', 'Gui', 'ToolsMenu', 'Alati', 1),
  (9, '/sms', 'Uredjaji', '{{Klasa za SMS Gateway~AndroidSMS}}', 'SMS Gateway', 1),
  (10, '/gui/form/1sms', 'Gui', 'SMSGatewayForm', 'SMS', 1),
  (11, '/vostrasms', 'Sinhronizacija', 'VostranaSMS', 'VostranaSMS', 1);
INSERT INTO object_connection (id, emiter_id, `signal`, receiver_id, `slot`, active) VALUES
  (1, '/log', '2onCritical(QString)', '/tray', '1showWarningMessage(QString)', 1);
INSERT INTO object_property (object_id, name, value) VALUES
  (2, 'url', 'https://pelkari.me/update.php'),
  (2, 'scenario', '{{scenario~pelkari}}'),
  (2, '', 'update()'),
  (3, 'defaultIcon', '://RES/Vostrana.png'),
  (3, 'widget', '/gui'),
  (3, 'visible', 'true'),
  (6, '', 'init()'),
  (6, '', 'show()'),
  (6, '', 'responsive()'),
  (7, 'tables', '*'),
  (10, '', 'setViewee(/sms)'),
  (11, 'gateway', '/sms'),
  (11, 'interval', '{{Interval provjere poruka (sec)~30}}000'),
  (11, 'url', '{{Adresa za provjeru poruka~https://pelkari.me/pelkari/sms.php}}?id={{ID Kase~1}}'),
  (11, '', 'pull()');
-- The station's window starts with a login: without a user nobody could
-- log in and the program would end at once.
INSERT INTO user (id, name, username, password_hash, flags) VALUES ({{ID Korisnika~1}}, 'Administrator', 'admin', '4f83d921dc1733350d49b28f9231f861', 1);
-- The versions the schema already holds count as applied from now on.
UPDATE migration SET apply_time = CAST(strftime('%s', 'now') AS INTEGER) * 1000 WHERE apply_time IS NULL;
