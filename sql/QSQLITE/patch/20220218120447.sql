-- a second run finds this done already
ALTER TABLE `item_stock` ADD COLUMN `type_flag` INT DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `item_stock` ADD COLUMN `version` INT DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `item_stock` ADD COLUMN `location_id` INT;
DROP TABLE IF EXISTS `item_stock__new`;
CREATE TABLE IF NOT EXISTS `item_stock__new` (
  `id` INT NOT NULL,
  `type_flag` INT DEFAULT NULL,
  `subject_id` INT NOT NULL,
  `item_id` INT NOT NULL,
  `size` VARCHAR(20) DEFAULT NULL COLLATE NOCASE,
  `color` VARCHAR(50) DEFAULT NULL COLLATE NOCASE,
  `quantity` FLOAT(10, 3) NOT NULL,
  `produced` DATETIME DEFAULT NULL,
  `expires` DATETIME DEFAULT NULL,
  `batch` VARCHAR(20) DEFAULT NULL COLLATE NOCASE,
  `dot` VARCHAR(4) DEFAULT NULL COLLATE NOCASE,
  `version` INT DEFAULT NULL,
  `location_id` INT,
  CONSTRAINT `item_stock__item_id_fk` FOREIGN KEY (`item_id`) REFERENCES `item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `item_stock__subject_id_fk` FOREIGN KEY (`subject_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
INSERT INTO `item_stock__new` (`id`, `type_flag`, `subject_id`, `item_id`, `size`, `color`, `quantity`, `produced`, `expires`, `batch`, `dot`, `version`, `location_id`) SELECT `id`, `type_flag`, `subject_id`, `item_id`, `size`, `color`, `quantity`, `produced`, `expires`, `batch`, `dot`, `version`, `location_id` FROM `item_stock`;
DROP TABLE `item_stock`;
ALTER TABLE `item_stock__new` RENAME TO `item_stock`;
CREATE INDEX IF NOT EXISTS `item_stock__item_id_fk` ON `item_stock` (`item_id` DESC);
CREATE INDEX IF NOT EXISTS `item_stock__subject_id_fk` ON `item_stock` (`subject_id` DESC);
