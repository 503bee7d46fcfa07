-- A small installation: one timer that starts itself.
INSERT INTO object (id, path, `group`, class, name, active) VALUES (1, '/tick', 'Applikacija', 'Timer', 'Tajmer', 1);
INSERT INTO object_property (object_id, name, value) VALUES (1, 'interval', '1500');
