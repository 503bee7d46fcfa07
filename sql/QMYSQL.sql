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

-- Master data: items, groups, barcodes, pictures, taxes, subjects, contacts,
-- discounts, fiscal results and report templates.

CREATE TABLE `tax` (
  `id` int(11) NOT NULL,
  `name` varchar(45) CHARACTER SET utf8 COLLATE utf8_bin NOT NULL,
  `percent` decimal(10,2) NOT NULL,
  `tax_group` int(11) NOT NULL DEFAULT 0,
  `version` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `tax_exempt` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `code` varchar(32) DEFAULT NULL,
  `name` varchar(1000) DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `identity_type` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `code` varchar(25) NOT NULL,
  `name` varchar(250) NOT NULL,
  `description` varchar(250) DEFAULT NULL,
  `version` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `item` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `type_id` int(11) NOT NULL DEFAULT 1,
  `collection_id` int(11) DEFAULT NULL,
  `tax_id` int(11) DEFAULT NULL,
  `code` varchar(50) DEFAULT NULL,
  `bar_code` varchar(20) DEFAULT NULL,
  `part_number` varchar(255) DEFAULT NULL,
  `name` varchar(255) CHARACTER SET utf8 COLLATE utf8_general_ci DEFAULT NULL,
  `description` varchar(10000) DEFAULT NULL,
  `measure` varchar(10) DEFAULT NULL,
  `price` decimal(10,4) DEFAULT NULL,
  `version` int(11) DEFAULT NULL,
  `icon` varchar(255) DEFAULT NULL,
  `html` varchar(4000) DEFAULT NULL,
  `discount_id` int(11) DEFAULT NULL,
  `fiscal_id` int(11) DEFAULT NULL,
  `fiscal_name` varchar(45) DEFAULT NULL,
  `warranty` varchar(45) DEFAULT NULL,
  `flags` set('Stock','Size','Color','Serial','Expires','Produced','Batch','DOT') DEFAULT NULL,
  `status_id` int(11) DEFAULT 1,
  PRIMARY KEY (`id`),
  UNIQUE KEY `item__code` (`code`),
  KEY `item__tax_id` (`tax_id`),
  KEY `item__collection_id` (`collection_id`),
  KEY `item__discount_id` (`discount_id`),
  KEY `item__type_id` (`type_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `item_barcode` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `item_id` int(11) NOT NULL,
  `barcode` varchar(255) NOT NULL,
  `quantity` decimal(10,3) NOT NULL DEFAULT '1.000',
  `package` int(11) NOT NULL DEFAULT '0',
  `version` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `item_barcode__barcode` (`barcode`),
  KEY `item_barcode__item_id` (`item_id`),
  CONSTRAINT `item_barcode__item_id_fk` FOREIGN KEY (`item_id`) REFERENCES `item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `item_graph` (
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

CREATE TABLE `file` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `name` varchar(255) NOT NULL,
  `mime` varchar(100) DEFAULT NULL,
  `size` int(11) NOT NULL DEFAULT 0,
  `data` mediumblob DEFAULT NULL,
  `path` varchar(255) NOT NULL,
  `modified` timestamp NULL DEFAULT CURRENT_TIMESTAMP,
  `version` int(11) DEFAULT NULL,
  `updated` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `item_image` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `item_id` int(11) NOT NULL,
  `file_id` int(11) DEFAULT NULL,
  `sort` int(11) DEFAULT NULL,
  `version` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `item_image__item_id` (`item_id`),
  KEY `item_image__file_id` (`file_id`),
  CONSTRAINT `item_image__item_id_fk` FOREIGN KEY (`item_id`) REFERENCES `item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `item_image__file_id_fk` FOREIGN KEY (`file_id`) REFERENCES `file` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `subject` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `type_id` int(11) DEFAULT NULL,
  `type` varchar(45) DEFAULT NULL,
  `name` varchar(255) CHARACTER SET utf8 COLLATE utf8_general_ci NOT NULL,
  `address` varchar(255) DEFAULT NULL,
  `phone` varchar(45) DEFAULT NULL,
  `identity_type_id` int(11) DEFAULT NULL,
  `code` varchar(45) DEFAULT NULL,
  `vat` varchar(45) DEFAULT NULL,
  `due_days` int(11) DEFAULT NULL,
  `property` text DEFAULT NULL,
  `status` varchar(45) DEFAULT 'aktivan',
  `version` int(11) DEFAULT NULL,
  `remote_id` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `subject__code` (`code`),
  KEY `subject__identity_type_id` (`identity_type_id`),
  CONSTRAINT `subject__identity_type_id_fk` FOREIGN KEY (`identity_type_id`) REFERENCES `identity_type` (`id`) ON DELETE SET NULL ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `property` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `table` varchar(45) NOT NULL,
  `key` int(11) NOT NULL,
  `name` varchar(45) NOT NULL,
  `value` varchar(45) NOT NULL,
  PRIMARY KEY (`id`),
  KEY `property__table_key` (`table`, `key`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `subject_graph` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `layer` varchar(45) CHARACTER SET utf8 COLLATE utf8_bin NOT NULL,
  `parent_id` int(11) DEFAULT NULL,
  `child_id` int(11) DEFAULT NULL,
  `name` varchar(255) DEFAULT NULL,
  `weight` int(11) DEFAULT NULL,
  `version` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `subject_graph__parent_id` (`parent_id`),
  KEY `subject_graph__child_id` (`child_id`),
  CONSTRAINT `subject_graph__parent_id_fk` FOREIGN KEY (`parent_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `subject_graph__child_id_fk` FOREIGN KEY (`child_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `card` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `vendor_id` int(11) DEFAULT NULL,
  `subject_id` int(11) DEFAULT NULL,
  `code` varchar(45) NOT NULL,
  `type` varchar(45) NOT NULL DEFAULT 'barcode',
  `name` varchar(255) DEFAULT NULL,
  `pin` varchar(45) DEFAULT NULL,
  `valid_until` datetime DEFAULT NULL,
  `valid_from` datetime DEFAULT NULL,
  `remote_id` int(11) DEFAULT NULL,
  `version` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `card__subject_id` (`subject_id`),
  KEY `card__code` (`code`),
  KEY `card__vendor_id` (`vendor_id`),
  CONSTRAINT `card__vendor_id_fk` FOREIGN KEY (`vendor_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `card__subject_id_fk` FOREIGN KEY (`subject_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `country` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `name` varchar(255) CHARACTER SET utf8 COLLATE utf8_unicode_ci NOT NULL,
  `iso_alpha_2` varchar(2) NOT NULL,
  `iso_alpha_3` varchar(3) NOT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `country__iso_alpha_2` (`iso_alpha_2`),
  UNIQUE KEY `country__iso_alpha_3` (`iso_alpha_3`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `city` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `country_id` int(11) NOT NULL,
  `name` varchar(255) CHARACTER SET utf8 COLLATE utf8_unicode_ci NOT NULL,
  PRIMARY KEY (`id`),
  KEY `city__country_id` (`country_id`),
  CONSTRAINT `city__country_id_fk` FOREIGN KEY (`country_id`) REFERENCES `country` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `contact` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `subject_id` int(11) DEFAULT NULL,
  `name` varchar(255) CHARACTER SET utf8 COLLATE utf8_general_ci NOT NULL,
  `identity_number` varchar(20) DEFAULT NULL,
  `identity_card` varchar(20) DEFAULT NULL,
  `phone` varchar(45) DEFAULT NULL,
  `email` varchar(45) DEFAULT NULL,
  `approval_number` varchar(45) DEFAULT NULL,
  `address_id` int(11) DEFAULT NULL,
  `city_id` int(11) DEFAULT NULL,
  `country_id` int(11) DEFAULT NULL,
  `address` varchar(255) DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `discount` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `item_id` int(11) DEFAULT NULL,
  `collection_id` int(11) DEFAULT NULL,
  `name` varchar(255) NOT NULL,
  `type` varchar(10) DEFAULT NULL,
  `edit` int(11) NOT NULL DEFAULT 1,
  `percent` decimal(10,2) DEFAULT NULL,
  `amount` decimal(10,2) DEFAULT NULL,
  `quantity` decimal(10,3) NOT NULL DEFAULT 0,
  `valid_from` date DEFAULT NULL,
  `valid_until` date DEFAULT NULL,
  `reference` varchar(45) DEFAULT NULL,
  `version` int(11) DEFAULT NULL,
  `deleted` int(11) NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`),
  KEY `discount__item_id` (`item_id`),
  KEY `discount__collection_id` (`collection_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `fiscal` (
  `id` bigint(20) NOT NULL AUTO_INCREMENT,
  `type_id` bigint(20) DEFAULT NULL,
  `document_id` bigint(20) DEFAULT NULL,
  `reference_id` bigint(20) DEFAULT NULL,
  `issue_date` datetime DEFAULT NULL,
  `subsequent` varchar(255) DEFAULT NULL,
  `company` varchar(255) DEFAULT NULL,
  `store` varchar(255) DEFAULT NULL,
  `device` varchar(255) DEFAULT NULL,
  `software` varchar(255) DEFAULT NULL,
  `number` varchar(255) DEFAULT NULL,
  `amount` decimal(10,2) DEFAULT NULL,
  `signature` varchar(255) DEFAULT NULL,
  `url` varchar(255) DEFAULT NULL,
  `fiscal_date` datetime DEFAULT NULL,
  `code` varchar(255) DEFAULT NULL,
  `user` varchar(255) DEFAULT NULL,
  `error` varchar(1000) DEFAULT NULL,
  `invoice_type` varchar(255) DEFAULT NULL,
  `corrective_type` varchar(255) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `fiscal__document_id` (`document_id`),
  KEY `fiscal__reference_id` (`reference_id`),
  CONSTRAINT `fiscal__reference_id_fk` FOREIGN KEY (`reference_id`) REFERENCES `fiscal` (`id`) ON DELETE RESTRICT ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `report` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `type` varchar(45) NOT NULL,
  `code` varchar(45) NOT NULL,
  `name` varchar(255) NOT NULL,
  `path` varchar(255) NOT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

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
