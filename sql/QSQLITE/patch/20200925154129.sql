CREATE TABLE IF NOT EXISTS `file` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `name` VARCHAR(255) NOT NULL,
  `mime` VARCHAR(100) DEFAULT NULL,
  `size` INT NOT NULL DEFAULT 0,
  `data` BLOB DEFAULT NULL,
  `path` VARCHAR(255) NOT NULL,
  `modified` DATETIME DEFAULT CURRENT_TIMESTAMP,
  `version` INT DEFAULT NULL,
  `updated` INT DEFAULT NULL
);
CREATE TABLE IF NOT EXISTS `item_image` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `item_id` INT NOT NULL,
  `file_id` INT DEFAULT NULL,
  `sort` INT DEFAULT NULL,
  `version` INT DEFAULT NULL,
  CONSTRAINT `item_image__item_id_fk` FOREIGN KEY (`item_id`) REFERENCES `item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `item_image__file_id_fk` FOREIGN KEY (`file_id`) REFERENCES `file` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX IF NOT EXISTS `item_image__item_id` ON `item_image` (`item_id`);
CREATE INDEX IF NOT EXISTS `item_image__file_id` ON `item_image` (`file_id`);
