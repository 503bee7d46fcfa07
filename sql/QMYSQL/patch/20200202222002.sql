CREATE TABLE IF NOT EXISTS `item_barcode` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `item_id` int(11) NOT NULL,
  `barcode` varchar(50) NOT NULL,
  `quantity` decimal(10,2) NOT NULL DEFAULT '1.00',
  `version` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `item_barcode__barcode` (`barcode`),
  KEY `item_barcode__item_id` (`item_id`),
  CONSTRAINT `item_barcode__item_id_fk` FOREIGN KEY (`item_id`) REFERENCES `item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
INSERT IGNORE INTO `item_barcode` (`item_id`, `barcode`) SELECT `id`, `bar_code` FROM `item` WHERE `bar_code` IS NOT NULL AND `bar_code` <> '';
