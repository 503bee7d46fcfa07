-- A database of its own for the SMS portal gateway and its form, in the
-- older layout whose components carry their settings in `object`.`config`.
DROP TABLE IF EXISTS object_connection;
DROP TABLE IF EXISTS object_graph;
DROP TABLE IF EXISTS object_property;
DROP TABLE IF EXISTS object;
CREATE TABLE `object` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `path` VARCHAR(45) DEFAULT NULL,
  `pid` INT DEFAULT NULL,
  `group` VARCHAR(45) NOT NULL,
  `class` VARCHAR(45) NOT NULL,
  `name` VARCHAR(45) NOT NULL,
  `config` TEXT DEFAULT NULL,
  `active` INT NOT NULL DEFAULT 1
);
CREATE TABLE `object_property` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `object_id` INT NOT NULL,
  `name` VARCHAR(45) NOT NULL,
  `value` VARCHAR(250) NOT NULL
);
CREATE TABLE `object_connection` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `emiter_id` VARCHAR(45) NOT NULL,
  `signal` VARCHAR(50) NOT NULL,
  `receiver_id` VARCHAR(45) NOT NULL,
  `slot` VARCHAR(50) NOT NULL,
  `active` INT NOT NULL
);
INSERT INTO object (id, path, `group`, class, name, config, active) VALUES
  (1, '/sms', 'Uredjaji', 'TMobileSMS', 'TMSMS', '', 1),
  (2, '/gui', 'Gui', 'SMSGatewayForm', 'SMSForm', 'setViewee(1);show()', 1);
