CREATE TABLE IF NOT EXISTS `country` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `name` varchar(255) CHARACTER SET utf8 COLLATE utf8_unicode_ci NOT NULL,
  `iso_alpha_2` varchar(2) NOT NULL,
  `iso_alpha_3` varchar(3) NOT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `country__iso_alpha_2` (`iso_alpha_2`),
  UNIQUE KEY `country__iso_alpha_3` (`iso_alpha_3`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
CREATE TABLE IF NOT EXISTS `city` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `country_id` int(11) NOT NULL,
  `name` varchar(255) CHARACTER SET utf8 COLLATE utf8_unicode_ci NOT NULL,
  PRIMARY KEY (`id`),
  KEY `city__country_id` (`country_id`),
  CONSTRAINT `city__country_id_fk` FOREIGN KEY (`country_id`) REFERENCES `country` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
