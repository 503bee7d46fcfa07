SET NAMES utf8;
START TRANSACTION;

CREATE TABLE `object` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `path` varchar(45) DEFAULT NULL,
  `pid` int(11) DEFAULT NULL,
  `group` varchar(45) NOT NULL,
  `class` varchar(45) NOT NULL,
  `name` varchar(45) NOT NULL,
  `active` int(11) NOT NULL DEFAULT 1,
  PRIMARY KEY (`id`),
  KEY `object__pid` (`pid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8 COLLATE=utf8_bin;

CREATE TABLE `object_property` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `object_id` int(11) NOT NULL,
  `name` varchar(45) NOT NULL,
  `value` varchar(250) NOT NULL,
  PRIMARY KEY (`id`),
  KEY `object_property__object_id` (`object_id`),
  KEY `object_property__name` (`name`),
  KEY `object_property__value` (`value`),
  CONSTRAINT `object_property__object_id_fk` FOREIGN KEY (`object_id`) REFERENCES `object` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `object_connection` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `emiter_id` varchar(45) NOT NULL,
  `signal` varchar(50) NOT NULL,
  `receiver_id` varchar(45) NOT NULL,
  `slot` varchar(50) NOT NULL,
  `active` int(11) NOT NULL,
  PRIMARY KEY (`id`),
  KEY `object_connection__emiter_id` (`emiter_id`),
  KEY `object_connection__receiver_id` (`receiver_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `object_graph` (
  `id` int(11) NOT NULL,
  `layer` varchar(45) NOT NULL,
  `parent_id` int(11) DEFAULT NULL,
  `child_id` int(11) DEFAULT NULL,
  `name` varchar(45) DEFAULT NULL,
  `weight` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `object_graph__parent_id` (`parent_id`),
  KEY `object_graph__child_id` (`child_id`),
  CONSTRAINT `object_graph__parent_id_fk` FOREIGN KEY (`parent_id`) REFERENCES `object` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `object_graph__child_id_fk` FOREIGN KEY (`child_id`) REFERENCES `object` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `sequence` (
  `name` char(45) CHARACTER SET utf8 COLLATE utf8_bin NOT NULL,
  `value` bigint(20) NOT NULL DEFAULT 0,
  `increment` int(11) NOT NULL DEFAULT 1,
  PRIMARY KEY (`name`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8;

CREATE TABLE `migration` (
  `version` varchar(180) NOT NULL,
  `apply_time` bigint(20) DEFAULT NULL,
  `query` varchar(4000) DEFAULT NULL,
  PRIMARY KEY (`version`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
INSERT INTO `migration` (`version`) VALUES ('20220922001357');

COMMIT;
