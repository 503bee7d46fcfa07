CREATE TABLE IF NOT EXISTS `country` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `name` VARCHAR(255) NOT NULL COLLATE BINARY,
  `iso_alpha_2` VARCHAR(2) NOT NULL,
  `iso_alpha_3` VARCHAR(3) NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS `country__iso_alpha_2` ON `country` (`iso_alpha_2`);
CREATE UNIQUE INDEX IF NOT EXISTS `country__iso_alpha_3` ON `country` (`iso_alpha_3`);
CREATE TABLE IF NOT EXISTS `city` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `country_id` INT NOT NULL,
  `name` VARCHAR(255) NOT NULL COLLATE BINARY,
  CONSTRAINT `city__country_id_fk` FOREIGN KEY (`country_id`) REFERENCES `country` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX IF NOT EXISTS `city__country_id` ON `city` (`country_id` DESC);
