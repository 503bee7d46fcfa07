-- a second run finds this done already
ALTER TABLE `subject_graph` ADD COLUMN `version` INT DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `card` ADD COLUMN `valid_from` DATETIME DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `card` ADD COLUMN `remote_id` INT DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `card` ADD COLUMN `version` INT DEFAULT NULL;
CREATE TABLE IF NOT EXISTS `item_property` (
  `id` INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  `item_id` INT NOT NULL,
  `name` VARCHAR(20) NOT NULL,
  `value` VARCHAR(50) DEFAULT NULL,
  CONSTRAINT `item_property__item_id_fk` FOREIGN KEY (`item_id`) REFERENCES `item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE UNIQUE INDEX IF NOT EXISTS `item_property__item_name` ON `item_property` (`item_id`, `name`);
