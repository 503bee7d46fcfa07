-- The hotel-site crawler's own database (a developer's tool, not part of the
-- program's schema). Run it with the mariadb client on the server the
-- crawler's default connection reaches.
CREATE DATABASE IF NOT EXISTS `hotel_crawler` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
USE `hotel_crawler`;

CREATE TABLE IF NOT EXISTS `continent` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `name` VARCHAR(100) NOT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `continent_name` (`name`)
) ENGINE=InnoDB;

-- The id is the country number made from the code (ME is 7769).
CREATE TABLE IF NOT EXISTS `country` (
  `id` INT NOT NULL,
  `code` VARCHAR(8) NOT NULL,
  `name` VARCHAR(200) NOT NULL,
  `continent_id` INT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `country_code` (`code`)
) ENGINE=InnoDB;

CREATE TABLE IF NOT EXISTS `city` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `name` VARCHAR(200) NOT NULL,
  `code` VARCHAR(200) NOT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB;

-- `type` holds the type letter's character code (68 country, 71 city, 82
-- region, 65 airport, 90 landmark, 77 place, 79 district, 72 hotel).
CREATE TABLE IF NOT EXISTS `location` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `type` INT NOT NULL,
  `code` VARCHAR(250) NOT NULL,
  `country_id` INT NOT NULL,
  `name` VARCHAR(500) NOT NULL,
  `group` VARCHAR(250) NULL,
  `latitude` DOUBLE NULL,
  `longitude` DOUBLE NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `location_key` (`type`, `country_id`, `code`)
) ENGINE=InnoDB;

CREATE TABLE IF NOT EXISTS `hotel` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `location_id` INT NULL,
  `name` VARCHAR(500) NULL,
  `url` VARCHAR(1000) NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB;

-- `booking_name` is the facility key: the group, ":" and the facility name.
CREATE TABLE IF NOT EXISTS `facility` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `booking_name` VARCHAR(500) NOT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB;

-- Pages as read: a 4-byte big-endian length, then a zlib stream.
CREATE TABLE IF NOT EXISTS `cache` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `url` VARCHAR(1000) NOT NULL,
  `data` LONGBLOB NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB;
