CREATE TABLE IF NOT EXISTS `document_graph` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `parent_id` bigint(20) DEFAULT NULL,
  `child_id` bigint(20) DEFAULT NULL,
  `layer` varchar(255) NOT NULL,
  `name` varchar(255) NOT NULL,
  `weight` float NOT NULL,
  `version` int(11) NOT NULL,
  PRIMARY KEY (`id`),
  KEY `document_graph__child_id` (`child_id`),
  KEY `document_graph__parent_id` (`parent_id`),
  CONSTRAINT `document_graph__parent_id_fk` FOREIGN KEY (`parent_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `document_graph__child_id_fk` FOREIGN KEY (`child_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
