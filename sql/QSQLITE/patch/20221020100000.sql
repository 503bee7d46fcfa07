-- Named values kept across restarts (value loggers): a name per variable
-- and every stored state of it with the time of the write. The newest row
-- is the value at the next start.

CREATE TABLE IF NOT EXISTS `variable` (
  `id` INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  `name` VARCHAR(45) NOT NULL COLLATE BINARY
);
CREATE UNIQUE INDEX IF NOT EXISTS `variable__name` ON `variable` (`name`);

CREATE TABLE IF NOT EXISTS `variable_record` (
  `id` INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  `variable_id` INT NOT NULL,
  `record_date` DATETIME NOT NULL,
  `value` FLOAT(0, 0) DEFAULT NULL,
  CONSTRAINT `variable_record__variable_id_fk` FOREIGN KEY (`variable_id`) REFERENCES `variable` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX IF NOT EXISTS `variable_record__variable_id` ON `variable_record` (`variable_id`);
