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

CREATE TABLE `user` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `name` varchar(45) DEFAULT NULL,
  `username` varchar(50) DEFAULT NULL,
  `password_hash` varchar(32) NOT NULL,
  `email` varchar(50) DEFAULT NULL,
  `flags` int(11) NOT NULL DEFAULT 0,
  `visible` int(11) NOT NULL DEFAULT 1,
  `active` int(11) NOT NULL DEFAULT 1,
  `home_id` int(11) NOT NULL DEFAULT 1,
  `version` int(11) DEFAULT NULL,
  `password_bcrypt` int(11) DEFAULT NULL,
  `remember_token` varchar(100) DEFAULT NULL,
  `created_at` timestamp NULL DEFAULT NULL,
  `updated_at` timestamp NULL DEFAULT NULL,
  `email_verified_at` timestamp NULL DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `user__username` (`username`),
  UNIQUE KEY `user__email` (`email`),
  KEY `user__home_id` (`home_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8 COLLATE=utf8_bin;

CREATE TABLE `shift` (
  `id` bigint(20) NOT NULL AUTO_INCREMENT,
  `number` int(11) DEFAULT NULL,
  `user_id` int(11) NOT NULL,
  `active_user_id` int(11) NULL,
  `confirm_login` tinyint(4) NOT NULL DEFAULT '0',
  `start` datetime NOT NULL,
  `end` datetime DEFAULT NULL,
  `remote_id` int(11) DEFAULT NULL,
  `remote_version` int(11) DEFAULT NULL,
  `till` varchar(64) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `shift__user_id` (`user_id`),
  KEY `shift__till` (`till`),
  CONSTRAINT `shift__user_id_fk` FOREIGN KEY (`user_id`) REFERENCES `user` (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8 COLLATE=utf8_bin;

CREATE TABLE `shift_user` (
  `id` bigint(20) NOT NULL AUTO_INCREMENT,
  `shift_id` bigint(20) NOT NULL,
  `user_id` int(11) NOT NULL,
  PRIMARY KEY (`id`),
  KEY `shift_user__shift_id` (`shift_id`),
  KEY `shift_user__user_id` (`user_id`),
  CONSTRAINT `shift__user_shift_id_fk` FOREIGN KEY (`shift_id`) REFERENCES `shift` (`id`),
  CONSTRAINT `shift__user_user_id_fk` FOREIGN KEY (`user_id`) REFERENCES `user` (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

COMMIT;
