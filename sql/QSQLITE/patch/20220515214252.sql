-- Barcode and subject tables made before this version lack the package
-- flag and the phone: both come in here, and a table that has them keeps
-- them as they are.
-- a second run finds this done already
ALTER TABLE `item_barcode` ADD COLUMN `package` INT NOT NULL DEFAULT '0';
-- a second run finds this done already
ALTER TABLE `subject` ADD COLUMN `phone` VARCHAR(45) DEFAULT NULL;
CREATE TABLE IF NOT EXISTS `property` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `table` VARCHAR(45) NOT NULL,
  `key` INT NOT NULL,
  `name` VARCHAR(45) NOT NULL,
  `value` VARCHAR(45) NOT NULL
);
CREATE INDEX IF NOT EXISTS `property__table_key` ON `property` (`table`, `key`);
