CREATE TABLE IF NOT EXISTS `property` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `table` VARCHAR(45) NOT NULL,
  `key` INT NOT NULL,
  `name` VARCHAR(45) NOT NULL,
  `value` VARCHAR(45) NOT NULL
);
CREATE INDEX IF NOT EXISTS `property__table_key` ON `property` (`table`, `key`);
