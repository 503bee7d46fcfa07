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
INSERT INTO `migration` (`version`) VALUES ('20230210090000');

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

-- Free name/value pairs of an item (entry-ticket charging lists among them).
CREATE TABLE `item_property` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `item_id` int(11) NOT NULL,
  `name` varchar(20) NOT NULL,
  `value` varchar(50) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `item_property__item_name` (`item_id`, `name`),
  CONSTRAINT `item_property__item_id_fk` FOREIGN KEY (`item_id`) REFERENCES `item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `file` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `name` varchar(255) NOT NULL,
  `mime` varchar(100) DEFAULT NULL,
  `size` int(11) NOT NULL DEFAULT 0,
  `data` mediumblob DEFAULT NULL,
  `path` varchar(255) NOT NULL,
  `modified` datetime NULL DEFAULT UTC_TIMESTAMP(),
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

CREATE TABLE `address` (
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

CREATE TABLE `delivery_type` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `name` varchar(45) NOT NULL,
  `version` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `item_stock` (
  `id` int(11) NOT NULL,
  `type_flag` int(11) DEFAULT NULL,
  `subject_id` int(11) NOT NULL,
  `location_id` int(11) NULL,
  `item_id` int(11) NOT NULL,
  `size` varchar(20) DEFAULT NULL,
  `color` varchar(50) DEFAULT NULL,
  `quantity` decimal(10,3) NOT NULL,
  `produced` datetime DEFAULT NULL,
  `expires` datetime DEFAULT NULL,
  `batch` varchar(20) DEFAULT NULL,
  `dot` varchar(4) DEFAULT NULL,
  `version` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `item_stock__item_id_fk` (`item_id`),
  KEY `item_stock__subject_id_fk` (`subject_id`),
  KEY `item_stock__location_id` (`location_id`),
  CONSTRAINT `item_stock__item_id_fk` FOREIGN KEY (`item_id`) REFERENCES `item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `item_stock__subject_id_fk` FOREIGN KEY (`subject_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `item_stock__location_id_fk` FOREIGN KEY (`location_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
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
  `created_at` datetime NULL DEFAULT NULL,
  `updated_at` datetime NULL DEFAULT NULL,
  `email_verified_at` datetime NULL DEFAULT NULL,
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

-- Document types, payments, installments, fiscal periods and access events
-- of a document. The tables that point at `document` get their foreign key
-- to it where `document` is created.
CREATE TABLE `document_type` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `name` varchar(45) NOT NULL,
  `type` varchar(45) NOT NULL,
  `customer` int(11) NOT NULL,
  `stock` int(11) NOT NULL,
  `item` int(11) NOT NULL DEFAULT '1',
  `payment` int(11) NOT NULL,
  `code` int(11) NOT NULL,
  `report` int(11) NOT NULL,
  `fiscal` int(11) NOT NULL,
  `sync` int(11) NOT NULL,
  `contact` int(11) DEFAULT '0',
  `installment` int(11) DEFAULT '0',
  `price` int(11) DEFAULT '0',
  `note` varchar(4000) DEFAULT NULL,
  `active` int(11) DEFAULT '0',
  `exempt` int(11) NOT NULL DEFAULT '0',
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `payment_type` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `name` varchar(20) NOT NULL,
  `active` tinyint(4) NOT NULL DEFAULT '1',
  `fiscal_id` int(11) DEFAULT NULL,
  `terminal` tinyint(1) NOT NULL DEFAULT '0',
  `reference` tinyint(1) NOT NULL DEFAULT '0',
  `client` tinyint(1) NOT NULL DEFAULT '0',
  `guarantor` tinyint(1) NOT NULL DEFAULT '0',
  `contact` tinyint(1) NOT NULL DEFAULT '0',
  `installment` tinyint(1) NOT NULL DEFAULT '0',
  `change` tinyint(4) NOT NULL DEFAULT '0',
  `remote_id` int(11) DEFAULT NULL,
  `due_date` tinyint(4) DEFAULT '0',
  `sole` int(11) NOT NULL DEFAULT '0',
  `version` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `payment_terminal` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `subject_id` int(11) DEFAULT NULL,
  `name` varchar(255) NOT NULL,
  `version` int(11) DEFAULT NULL,
  `deleted` int(11) NOT NULL DEFAULT '0',
  PRIMARY KEY (`id`),
  KEY `payment_terminal__subject_id` (`subject_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `payment` (
  `id` bigint(20) NOT NULL AUTO_INCREMENT,
  `document_id` bigint(20) NOT NULL,
  `terminal_id` int(11) DEFAULT NULL,
  `guarantor_id` int(11) DEFAULT NULL,
  `payment_type_id` int(11) NOT NULL,
  `type` int(11) NOT NULL,
  `received` decimal(10,2) DEFAULT NULL,
  `price` decimal(10,2) NOT NULL,
  `reference` varchar(45) CHARACTER SET utf8 COLLATE utf8_bin DEFAULT NULL,
  `due_date` datetime DEFAULT UTC_TIMESTAMP(),
  PRIMARY KEY (`id`),
  KEY `payment__document_id` (`document_id`),
  KEY `payment__terminal_id` (`terminal_id`),
  KEY `payment__payment_type_id` (`payment_type_id`),
  KEY `payment__guarantor_id` (`guarantor_id`),
  CONSTRAINT `payment__guarantor_id_fk` FOREIGN KEY (`guarantor_id`) REFERENCES `subject` (`id`),
  CONSTRAINT `payment__payment_type_id_fk` FOREIGN KEY (`payment_type_id`) REFERENCES `payment_type` (`id`),
  CONSTRAINT `payment__terminal_id_fk` FOREIGN KEY (`terminal_id`) REFERENCES `payment_terminal` (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8 COLLATE=utf8_bin;

CREATE TABLE `installment` (
  `id` bigint(20) NOT NULL AUTO_INCREMENT,
  `document_id` bigint(20) NOT NULL,
  `due_date` datetime NOT NULL,
  `amount` decimal(10,2) NOT NULL,
  `payment_date` date DEFAULT NULL,
  `note` varchar(256) CHARACTER SET utf8 COLLATE utf8_bin DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `installment__document_id` (`document_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8 COLLATE=utf8_bin;

CREATE TABLE `fiscal_closure` (
  `id` bigint(20) NOT NULL AUTO_INCREMENT,
  `company_id` int(11) NULL,
  `supplier_id` int(11) NULL,
  `closure` varchar(255) CHARACTER SET utf8 COLLATE utf8_bin NULL,
  `deposit` decimal(10,2) NULL,
  `total` decimal(10,2) NULL,
  `started_at` datetime NULL,
  `closed_at` datetime NULL,
  `withdrawal` decimal(10,2) NULL,
  `residual` decimal(10,2) NULL,
  PRIMARY KEY (`id`),
  KEY `fiscal__company_id_fk` (`company_id`),
  KEY `fiscal__supplier_id_fk` (`supplier_id`),
  CONSTRAINT `fiscal__company_id_fk` FOREIGN KEY (`company_id`) REFERENCES `subject` (`id`) ON DELETE RESTRICT ON UPDATE CASCADE,
  CONSTRAINT `fiscal__supplier_id_fk` FOREIGN KEY (`supplier_id`) REFERENCES `subject` (`id`) ON DELETE RESTRICT ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `access` (
  `id` bigint(20) NOT NULL AUTO_INCREMENT,
  `access_id` bigint(20) NULL,
  `subject_id` int(11) NULL,
  `document_id` bigint(20) NULL,
  `checkpoint_id` int(11) NULL,
  `user_id` int(11) NULL,
  `enter_area_id` int(11) NULL,
  `leave_area_id` int(11) NULL,
  `access_time` datetime NOT NULL DEFAULT UTC_TIMESTAMP(),
  `session` int(11) NULL,
  `boot_offset` int(11) NULL,
  `granted` int(11) NULL,
  `remote_id` int(11) NULL,
  `duration` int(11) NULL,
  `card_type` varchar(45) NULL,
  `card_code` varchar(45) NULL,
  `card_id` int(11) NULL,
  `choice_id` int(11) NULL,
  `permission_id` int(11) NULL,
  PRIMARY KEY (`id`),
  KEY `access__subject_id` (`subject_id`),
  KEY `access__subject_id_granted_id` (`subject_id`, `granted`, `id`),
  KEY `access__document_id` (`document_id`),
  KEY `access__id` (`access_id`),
  KEY `access__enter_area_id` (`enter_area_id`),
  KEY `access__leave_area_id` (`leave_area_id`),
  KEY `access__checkpoint_id` (`checkpoint_id`),
  KEY `access__user_id` (`user_id`),
  KEY `access__card_id` (`card_id`),
  KEY `access__access_time` (`access_time`),
  CONSTRAINT `access__access_id_fk` FOREIGN KEY (`access_id`) REFERENCES `access` (`id`),
  CONSTRAINT `access__subject_id_fk` FOREIGN KEY (`subject_id`) REFERENCES `subject` (`id`),
  CONSTRAINT `access__checkpoint_id_fk` FOREIGN KEY (`checkpoint_id`) REFERENCES `subject` (`id`),
  CONSTRAINT `access__user_id_fk` FOREIGN KEY (`user_id`) REFERENCES `subject` (`id`),
  CONSTRAINT `access__enter_area_id_fk` FOREIGN KEY (`enter_area_id`) REFERENCES `subject` (`id`),
  CONSTRAINT `access__leave_area_id_fk` FOREIGN KEY (`leave_area_id`) REFERENCES `subject` (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Document lines and the discounts applied to them. `document_id` points
-- at `document`, whose foreign key is added where that table is created.

CREATE TABLE `document_item` (
  `id` bigint(20) NOT NULL AUTO_INCREMENT,
  `pid` bigint(20) DEFAULT NULL,
  `user_id` int(11) DEFAULT NULL,
  `document_id` bigint(20) NOT NULL,
  `item_stock_id` int(11) DEFAULT NULL,
  `item_id` int(11) DEFAULT NULL,
  `bundle_item_id` int(11) DEFAULT NULL,
  `description` varchar(255) CHARACTER SET utf8 COLLATE utf8_general_ci DEFAULT NULL,
  `quantity` decimal(10,3) NOT NULL,
  `size` varchar(20) CHARACTER SET utf8 COLLATE utf8_bin DEFAULT NULL,
  `color` varchar(50) CHARACTER SET utf8 COLLATE utf8_bin DEFAULT NULL,
  `batch` varchar(20) CHARACTER SET utf8 COLLATE utf8_bin DEFAULT NULL,
  `serial` varchar(50) DEFAULT NULL,
  `dot` varchar(4) CHARACTER SET utf8 COLLATE utf8_bin DEFAULT NULL,
  `produced` datetime DEFAULT NULL,
  `expires` datetime DEFAULT NULL,
  `price` decimal(10,4) NOT NULL,
  `discount` decimal(10,4) NOT NULL,
  `discount_percent` decimal(10,2) NOT NULL DEFAULT 0,
  `delivery` decimal(10,3) NOT NULL DEFAULT 0,
  `tax_id` int(11) DEFAULT NULL,
  `tax_percent` int(11) DEFAULT NULL,
  `tax_amount` decimal(10,4) NOT NULL DEFAULT 0,
  `tax_exempt_id` int(11) DEFAULT NULL,
  `total` decimal(10,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`),
  KEY `document_item__item_id` (`item_id`),
  KEY `document_item__document_id` (`document_id`),
  KEY `document_item__pid` (`pid`),
  KEY `document_item__tax_id` (`tax_id`),
  KEY `document_item__item_stock_id` (`item_stock_id`),
  KEY `document_item__user_id` (`user_id`),
  KEY `document_item__bundle_item_id` (`bundle_item_id`),
  KEY `document_item__tax_exempt_id` (`tax_exempt_id`),
  CONSTRAINT `document_item__user_id_fk` FOREIGN KEY (`user_id`) REFERENCES `user` (`id`),
  CONSTRAINT `document_item__item_id_fk` FOREIGN KEY (`item_id`) REFERENCES `item` (`id`),
  CONSTRAINT `document_item__bundle_item_id_fk` FOREIGN KEY (`bundle_item_id`) REFERENCES `item` (`id`),
  CONSTRAINT `document_item__tax_id_fk` FOREIGN KEY (`tax_id`) REFERENCES `tax` (`id`),
  CONSTRAINT `document_item__tax_exempt_id_fk` FOREIGN KEY (`tax_exempt_id`) REFERENCES `tax_exempt` (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `document_item_discount` (
  `id` bigint(20) NOT NULL AUTO_INCREMENT,
  `document_item_id` bigint(20) NOT NULL,
  `discount_id` int(11) NOT NULL,
  `name` varchar(255) CHARACTER SET utf8 COLLATE utf8_general_ci NOT NULL,
  `percent` decimal(10,2) NOT NULL,
  `amount` decimal(10,4) NOT NULL,
  `reference` varchar(45) DEFAULT NULL,
  `apply` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `document_item_discount__document_item_id` (`document_item_id`),
  KEY `document_item_discount__discount_id` (`discount_id`) USING BTREE,
  CONSTRAINT `document_item_discount__document_item_id_fk` FOREIGN KEY (`document_item_id`) REFERENCES `document_item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Documents: the document row, its relations, refund and correction
-- reasons, and the yearly number counters.
CREATE TABLE `document_option` (
  `id` int(11) NOT NULL,
  `document_type_id` int(11) DEFAULT NULL,
  `name` varchar(100) NOT NULL,
  `version` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `document_option__document_type_id` (`document_type_id`),
  CONSTRAINT `document_option__document_type_id_fk` FOREIGN KEY (`document_type_id`) REFERENCES `document_type` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `document` (
  `id` bigint(20) NOT NULL AUTO_INCREMENT,
  `document_id` bigint(20) DEFAULT NULL,
  `type` varchar(40) DEFAULT NULL,
  `type_id` int(11) DEFAULT NULL,
  `document_option_id` int(11) DEFAULT NULL,
  `number` int(11) DEFAULT NULL,
  `code` varchar(45) DEFAULT NULL,
  `shift_id` bigint(20) DEFAULT NULL,
  `user_id` int(11) DEFAULT NULL,
  `company_id` int(11) DEFAULT NULL,
  `customer_id` int(11) DEFAULT NULL,
  `supplier_id` int(11) DEFAULT NULL,
  `guarantor_id` int(11) DEFAULT NULL,
  `contact_id` int(11) DEFAULT NULL,
  `delivery_date` datetime DEFAULT NULL,
  `delivery_type_id` int(11) DEFAULT NULL,
  `delivery_address_id` int(11) DEFAULT NULL,
  `description` varchar(255) DEFAULT NULL,
  `issue_date` datetime NOT NULL,
  `receipt_date` datetime DEFAULT NULL,
  `due_date` datetime DEFAULT NULL,
  `payment_date` datetime DEFAULT NULL,
  `note` varchar(4000) DEFAULT NULL,
  `status` varchar(20) DEFAULT NULL,
  `fiscal_id` int(11) DEFAULT NULL,
  `fiscal_closure_id` bigint(20) DEFAULT NULL,
  `remote_id` int(11) DEFAULT NULL,
  `tax_exempt_id` int(11) DEFAULT NULL,
  `location_id` int(11) DEFAULT NULL,
  `active` int(11) DEFAULT NULL,
  `driver_id` int(11) DEFAULT NULL,
  `vehicle_id` int(11) DEFAULT NULL,
  `trailer_id` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `document__code` (`code`),
  KEY `document__customer_id` (`customer_id`),
  KEY `document__shift_id` (`shift_id`),
  KEY `document__supplier_id` (`supplier_id`),
  KEY `document__user_id` (`user_id`),
  KEY `document__number` (`number`),
  KEY `document__guarantor_id` (`guarantor_id`),
  KEY `document__company_id` (`company_id`),
  KEY `document__type` (`type`),
  KEY `document__type_id` (`type_id`),
  KEY `document__contact_id` (`contact_id`),
  KEY `document__fiscal_closure_id` (`fiscal_closure_id`),
  KEY `document__document_option_id` (`document_option_id`),
  KEY `document__document_id` (`document_id`),
  KEY `document__tax_exempt_id` (`tax_exempt_id`),
  KEY `document__location_id` (`location_id`),
  KEY `document__type_id_issue_date` (`type_id`, `issue_date`),
  KEY `document__issue_date` (`issue_date`),
  KEY `document__remote_id` (`remote_id`),
  CONSTRAINT `document__document_id_fk` FOREIGN KEY (`document_id`) REFERENCES `document` (`id`),
  CONSTRAINT `document__document_option_id_fk` FOREIGN KEY (`document_option_id`) REFERENCES `document_option` (`id`) ON DELETE RESTRICT ON UPDATE RESTRICT,
  CONSTRAINT `document__shift_id_fk` FOREIGN KEY (`shift_id`) REFERENCES `shift` (`id`),
  CONSTRAINT `document__company_id_fk` FOREIGN KEY (`company_id`) REFERENCES `subject` (`id`),
  CONSTRAINT `document__customer_id_fk` FOREIGN KEY (`customer_id`) REFERENCES `subject` (`id`),
  CONSTRAINT `document__supplier_id_fk` FOREIGN KEY (`supplier_id`) REFERENCES `subject` (`id`),
  CONSTRAINT `document__guarantor_id_fk` FOREIGN KEY (`guarantor_id`) REFERENCES `subject` (`id`),
  CONSTRAINT `document__location_id_fk` FOREIGN KEY (`location_id`) REFERENCES `subject` (`id`),
  CONSTRAINT `document__contact_id_fk` FOREIGN KEY (`contact_id`) REFERENCES `contact` (`id`),
  CONSTRAINT `document__tax_exempt_id_fk` FOREIGN KEY (`tax_exempt_id`) REFERENCES `tax_exempt` (`id`),
  CONSTRAINT `document__fiscal_closure_id_fk` FOREIGN KEY (`fiscal_closure_id`) REFERENCES `fiscal_closure` (`id`) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

ALTER TABLE `fiscal` ADD CONSTRAINT `fiscal__document_id_fk` FOREIGN KEY (`document_id`) REFERENCES `document` (`id`) ON DELETE RESTRICT ON UPDATE CASCADE;

CREATE TABLE `document_graph` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `parent_id` bigint(20) DEFAULT NULL,
  `child_id` bigint(20) DEFAULT NULL,
  `layer` varchar(255) NOT NULL,
  `name` varchar(255) NOT NULL,
  `weight` float NOT NULL,
  `version` bigint(20) NOT NULL,
  PRIMARY KEY (`id`),
  KEY `document_graph__child_id` (`child_id`),
  KEY `document_graph__parent_id` (`parent_id`),
  CONSTRAINT `document_graph__parent_id_fk` FOREIGN KEY (`parent_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `document_graph__child_id_fk` FOREIGN KEY (`child_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- The last number given per type code and issue year: its row is the lock
-- that lets one till at a time draw a number inside its save.
CREATE TABLE `document_number` (
  `code` int(11) NOT NULL,
  `year` int(11) NOT NULL,
  `number` int(11) NOT NULL DEFAULT 0,
  PRIMARY KEY (`code`, `year`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- A sale whose fiscalization is under way: written with the sale's number
-- before the fiscalizer is asked, removed with the fiscal result. A row
-- left by a stopped program is settled at the next start. `later` is 1 for
-- a sale stored closed and fiscalized later, 2 for one stored marked deleted
-- and fiscalized later, 0 for one its completion stored open with the mark:
-- the status the result expects to find (a row found otherwise then was
-- changed by something else meanwhile).
CREATE TABLE `fiscal_pending` (
  `document_id` bigint(20) NOT NULL,
  `till` varchar(64) NOT NULL,
  `started_at` datetime NOT NULL,
  `reference` varchar(255) DEFAULT NULL,
  `later` smallint(6) DEFAULT NULL,
  PRIMARY KEY (`document_id`),
  KEY `fiscal_pending__till` (`till`),
  CONSTRAINT `fiscal_pending__document_id_fk` FOREIGN KEY (`document_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Named values kept across restarts (value loggers): a name per variable
-- and every stored state of it with the time of the write. The newest row
-- is the value at the next start.
CREATE TABLE `variable` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `name` varchar(45) CHARACTER SET utf8 COLLATE utf8_bin NOT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `variable__name` (`name`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `variable_record` (
  `id` bigint(20) NOT NULL AUTO_INCREMENT,
  `variable_id` int(11) NOT NULL,
  `record_date` datetime NOT NULL,
  `value` double DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `variable_record__variable_id` (`variable_id`),
  CONSTRAINT `variable_record__variable_id_fk` FOREIGN KEY (`variable_id`) REFERENCES `variable` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- The older packet-port layer: packet ports, the names of their kinds and
-- the concentrators that share one port among eight channels, with the
-- rows the layer starts from.
CREATE TABLE `Portovi` (
  `ID` int(11) NOT NULL,
  `VrstaID` int(11) DEFAULT 1,
  `Opis` varchar(30) DEFAULT NULL,
  `Adresa` varchar(30) DEFAULT NULL,
  `Port` int(11) DEFAULT 4001,
  `Baud` int(11) DEFAULT 9600,
  `DataBits` int(11) DEFAULT 8,
  `Parity` int(11) DEFAULT 0,
  `StopBits` int(11) DEFAULT 0,
  `FlowControl` int(11) DEFAULT 0,
  PRIMARY KEY (`ID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
INSERT INTO `Portovi` (`ID`, `VrstaID`, `Opis`, `Adresa`, `Port`) VALUES
  (0, 5, 'Terminal', '127.0.0.1', 22),
  (1, 2, 'COM1-9600', 'COM1', 4001),
  (2, 3, 'TCP-201', '192.168.1.201', 4201),
  (3, 4, 'UDP-201', '192.168.1.201', 4201);

CREATE TABLE `PortoviVrste` (
  `ID` int(11) NOT NULL,
  `Vrsta` varchar(30) DEFAULT NULL,
  PRIMARY KEY (`ID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
INSERT INTO `PortoviVrste` (`ID`, `Vrsta`) VALUES
  (0, 'NULL'), (1, 'LPT'), (2, 'RS232'), (3, 'TCP-IP'), (4, 'UDP'), (5, 'Terminal');

CREATE TABLE `PortoviMux` (
  `ID` int(11) NOT NULL,
  `VrstaID` int(11) DEFAULT 1,
  `Opis` varchar(30) DEFAULT NULL,
  `MasterID` int(11) DEFAULT NULL,
  `Slave0ID` int(11) DEFAULT NULL,
  `Slave1ID` int(11) DEFAULT NULL,
  `Slave2ID` int(11) DEFAULT NULL,
  `Slave3ID` int(11) DEFAULT NULL,
  `Slave4ID` int(11) DEFAULT NULL,
  `Slave5ID` int(11) DEFAULT NULL,
  `Slave6ID` int(11) DEFAULT NULL,
  `Slave7ID` int(11) DEFAULT NULL,
  PRIMARY KEY (`ID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- The rows a document owns go with it.
ALTER TABLE `payment` ADD CONSTRAINT `payment__document_id_fk` FOREIGN KEY (`document_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE;
ALTER TABLE `installment` ADD CONSTRAINT `installment__document_id_fk` FOREIGN KEY (`document_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE;
ALTER TABLE `access` ADD CONSTRAINT `access__document_id_fk` FOREIGN KEY (`document_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE;
ALTER TABLE `document_item` ADD CONSTRAINT `document_item__document_id_fk` FOREIGN KEY (`document_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE;

COMMIT;
