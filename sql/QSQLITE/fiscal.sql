-- Addition to the base installation: fiscal printer with the web-socket fiscal server.
INSERT INTO object (path, `group`, class, name, active) VALUES
  ('/fp', 'Uredjaji', '{{Klasa Fiskalni~FP700}}', '{{Klasa Fiskalni~FP700}}', 1),
  ('/fp-port', 'Uredjaji', 'SerialPort', 'Serijski port za fiskalni', 1),
  ('/fp-port-log', 'Uredjaji', 'PortLogger', 'Logger485', 0),
  ('/fp-menu', 'Gui', 'FiscalPrinterMenu', 'Fiskalni štampac', 1),
  ('/fp-server', 'Applikacija', '{{Klasa Fiskalni Server~FiscalWSS}}', 'Fiscal (WebSocket) Server ', 1);
INSERT INTO object (path, `group`, class, name, active) VALUES ('/fp-server-test', 'Applikacija', 'HttpServer', 'HTTP Fiskalni tester', {{HTTPServer enable~0}});
INSERT INTO object_connection (emiter_id, `signal`, receiver_id, `slot`, active) VALUES
  ('/fp-port', '2received(QByteArray)', '/fp', '1read(QByteArray)', 1),
  ('/fp', '2sent(QByteArray)', '/fp-port', '1write(QByteArray)', 1),
  ('/fp', '2zReportCompleted(double,int)', '/fp', '1deleteAllItems()', 1);
INSERT INTO object_property (object_id, name, value) VALUES
  ((select id from object where path = '/tray'), '', 'addMenu(/fp-menu)'),
  ((select id from object where path = '/fp-port'), 'address', '{{Serijski port za fiskalni stampac~/dev/ttyUSB0}}'),
  ((select id from object where path = '/fp-port'), 'baudRate', '115200'),
  ((select id from object where path = '/fp-port'), '', 'start()'),
  ((select id from object where path = '/fp'), '', 'start()'),
  ((select id from object where path = '/fp-menu'), 'printer', '/fp');
