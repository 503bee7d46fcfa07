-- Base installation: log, updater, tray, main window and administration.
INSERT INTO object (path, `group`, class, name, active) VALUES
  ('/log', 'Applikacija', 'CoreMessageHandler', 'Log Poruke', 1),
  ('/updater', 'Gui', 'Updater', 'Update Manager', 2),
  ('/tray', 'Gui', 'SystemTrayIcon', 'Tray', 2),
  ('/gui/form/2log', 'Gui', 'MessageLoggerForm', 'Poruke', 2),
  ('/gui/form', 'Gui', 'StackedWidget', 'central widget', 2),
  ('/gui', 'Gui', 'MainWindow', 'POS', 2),
  ('/table-menu', 'Gui', 'TableAdministrationMenu', 'Administracija Baze', 2),
  ('/tools', 'Gui', 'ToolsMenu', 'Alati', 2);
-- The log server is written only when "HttpLogger" is cleared.
{{HttpLogger~--}}INSERT INTO object (path, `group`, class, name, active) VALUES ('/log-http', 'Applikacija', 'HttpMessageServer', 'Http Server za poruke', 1);
INSERT INTO object_property (object_id, name, value) VALUES
  ((select id from object where path = '/updater'), 'url', 'https://pelkari.me/update.php'),
  ((select id from object where path = '/updater'), 'scenario', '{{scenario~pelkari}}'),
  ((select id from object where path = '/updater'), '', 'update()'),
  ((select id from object where path = '/tray'), 'defaultIcon', '://RES/Vostrana.png'),
  ((select id from object where path = '/tray'), 'widget', '/gui'),
  ((select id from object where path = '/tray'), 'visible', 'true'),
  ((select id from object where path = '/gui'), '', 'init()'),
  ((select id from object where path = '/gui'), '', 'show()'),
  ((select id from object where path = '/gui'), '', 'responsive()'),
  ((select id from object where path = '/tools'), '', 'generatePortMonitorMenu()'),
  ((select id from object where path = '/table-menu'), 'tables', '*');
{{HttpLogger~--}}INSERT INTO object_property (object_id, name, value) VALUES ((select id from object where path = '/log-http'), 'port', '{{Loger HTTP port~8080}}');
INSERT INTO object_connection (emiter_id, `signal`, receiver_id, `slot`, active) VALUES
  ('/log', '2onCritical(QString)', '/tray', '1showWarningMessage(QString)', 1);
{{HttpLogger~--}}INSERT INTO object_connection (emiter_id, `signal`, receiver_id, `slot`, active) VALUES ('/log', '2onCritical(QString)', '/log-http', '1addMessage(QString)', 1), ('/log', '2onWarning(QString)', '/log-http', '1addMessage(QString)', 1);
-- The versions the schema already holds count as applied from now on.
UPDATE migration SET apply_time = CAST(strftime('%s', 'now') AS INTEGER) * 1000 WHERE apply_time IS NULL;
INSERT INTO subject (id, type, name) VALUES ({{ID Preduzeca~1}}, 'company', '{{Preduzeca~Preduzece}}');
INSERT INTO user (id, name, username, password_hash, flags) VALUES ({{ID Korisnika~1}}, 'Administrator', 'admin', '4f83d921dc1733350d49b28f9231f861', 1);
