ALTER TABLE `subject_graph` ADD COLUMN IF NOT EXISTS `version` int(11) DEFAULT NULL;
ALTER TABLE `card` ADD COLUMN IF NOT EXISTS `valid_from` datetime DEFAULT NULL AFTER `valid_until`, ADD COLUMN IF NOT EXISTS `remote_id` int(11) DEFAULT NULL AFTER `valid_from`, ADD COLUMN IF NOT EXISTS `version` int(11) DEFAULT NULL AFTER `remote_id`;
CREATE TABLE IF NOT EXISTS `item_property` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `item_id` int(11) NOT NULL,
  `name` varchar(20) NOT NULL,
  `value` varchar(50) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `item_property__item_name` (`item_id`, `name`),
  CONSTRAINT `item_property__item_id_fk` FOREIGN KEY (`item_id`) REFERENCES `item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
