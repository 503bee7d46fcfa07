CREATE TABLE IF NOT EXISTS `item_barcode` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `item_id` INT NOT NULL,
  `barcode` VARCHAR(255) NOT NULL COLLATE NOCASE,
  `quantity` FLOAT(10,3) NOT NULL DEFAULT '1.000',
  `version` INT DEFAULT NULL,
  CONSTRAINT `item_barcode__item_id_fk` FOREIGN KEY (`item_id`) REFERENCES `item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX IF NOT EXISTS `item_barcode__item_id` ON `item_barcode` (`item_id`);
CREATE UNIQUE INDEX IF NOT EXISTS `item_barcode__barcode` ON `item_barcode` (`barcode`);
INSERT OR IGNORE INTO `item_barcode` (`item_id`, `barcode`) SELECT `id`, `bar_code` FROM `item` WHERE `bar_code` IS NOT NULL AND `bar_code` <> '';
