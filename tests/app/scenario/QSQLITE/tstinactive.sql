-- An installation whose only component belongs to another profile.
INSERT INTO object (id, path, `group`, class, name, active) VALUES (7, '/idle', 'Applikacija', 'Timer', 'Neaktivan', 4);
