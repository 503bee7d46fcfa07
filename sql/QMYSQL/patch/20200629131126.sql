CREATE TABLE IF NOT EXISTS `address` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `subject_id` int(11) DEFAULT NULL,
  `country_id` int(11) NOT NULL,
  `city_id` int(11) NOT NULL,
  `address` varchar(255) NOT NULL,
  `name` varchar(45) NOT NULL,
  PRIMARY KEY (`id`),
  KEY `address__subject_id` (`subject_id`),
  KEY `address__country_id` (`country_id`),
  KEY `address__city_id` (`city_id`),
  CONSTRAINT `address__city_id_fk` FOREIGN KEY (`city_id`) REFERENCES `city` (`id`),
  CONSTRAINT `address__country_id_fk` FOREIGN KEY (`country_id`) REFERENCES `country` (`id`),
  CONSTRAINT `address__subject_id_fk` FOREIGN KEY (`subject_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
ALTER TABLE `contact` ADD COLUMN IF NOT EXISTS `address_id` int(11) DEFAULT NULL AFTER `approval_number`, ADD COLUMN IF NOT EXISTS `city_id` int(11) DEFAULT NULL AFTER `address_id`, ADD COLUMN IF NOT EXISTS `country_id` int(11) DEFAULT NULL AFTER `city_id`;
