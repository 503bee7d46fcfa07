CREATE TABLE IF NOT EXISTS `item_graph` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `layer` varchar(45) CHARACTER SET utf8 COLLATE utf8_bin NOT NULL,
  `parent_id` int(11) DEFAULT NULL,
  `child_id` int(11) DEFAULT NULL,
  `name` varchar(255) CHARACTER SET utf8 COLLATE utf8_bin DEFAULT NULL,
  `weight` double DEFAULT 1,
  `version` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `item_graph__child_id` (`child_id`),
  KEY `item_graph__parent_id` (`parent_id`),
  CONSTRAINT `item_graph__parent_id_fk` FOREIGN KEY (`parent_id`) REFERENCES `item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `item_graph__child_id_fk` FOREIGN KEY (`child_id`) REFERENCES `item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
