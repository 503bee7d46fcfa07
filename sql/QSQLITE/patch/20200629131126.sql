CREATE TABLE IF NOT EXISTS `address` (
  `id` INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  `subject_id` INT DEFAULT NULL,
  `country_id` INT NOT NULL,
  `city_id` INT NOT NULL,
  `address` VARCHAR(255) NOT NULL COLLATE NOCASE,
  `name` VARCHAR(45) NOT NULL COLLATE NOCASE,
  CONSTRAINT `address__city_id_fk` FOREIGN KEY (`city_id`) REFERENCES `city` (`id`) ON DELETE RESTRICT ON UPDATE RESTRICT,
  CONSTRAINT `address__country_id_fk` FOREIGN KEY (`country_id`) REFERENCES `country` (`id`) ON DELETE RESTRICT ON UPDATE RESTRICT,
  CONSTRAINT `address__subject_id_fk` FOREIGN KEY (`subject_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
-- a second run finds this done already
ALTER TABLE `contact` ADD COLUMN `address_id` INT DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `contact` ADD COLUMN `city_id` INT DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `contact` ADD COLUMN `country_id` INT DEFAULT NULL;
