SET NAMES utf8;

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
  CONSTRAINT `object_property_object_id_fk` FOREIGN KEY (`object_id`) REFERENCES `object` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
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
INSERT INTO `migration` (`version`, `apply_time`) VALUES ('20190614055457', 1560484497);

CREATE TABLE `tax` (
  `id` int(11) NOT NULL,
  `name` varchar(45) CHARACTER SET utf8 COLLATE utf8_bin NOT NULL,
  `percent` decimal(10,2) NOT NULL,
  `tax_group` int(11) NOT NULL DEFAULT 0,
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
  `part_number` varchar(50) DEFAULT NULL,
  `name` varchar(100) DEFAULT NULL,
  `description` varchar(10000) DEFAULT NULL,
  `measure` varchar(10) DEFAULT NULL,
  `price` decimal(10,4) DEFAULT NULL,
  `version` int(11) DEFAULT NULL,
  `discount_id` int(11) DEFAULT NULL,
  `fiscal_id` int(11) DEFAULT NULL,
  `fiscal_name` varchar(45) DEFAULT NULL,
  `flags` set('Stock','Size','Color','Serial','Expires','Produced','Batch','DOT') DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `item__code` (`code`),
  KEY `item__tax_id` (`tax_id`),
  KEY `item__collection_id` (`collection_id`),
  KEY `item__discount_id` (`discount_id`),
  KEY `item_item_type_id` (`type_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `collection` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `name` varchar(255) NOT NULL,
  `icon` varchar(255) DEFAULT NULL,
  `version` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `collection_graph` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `parent_id` int(11) NOT NULL,
  `child_id` int(11) NOT NULL,
  PRIMARY KEY (`id`),
  KEY `collection_graph_parent_id` (`parent_id`),
  KEY `collection_graph_child_id` (`child_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `collection_item` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `collection_id` int(11) NOT NULL,
  `item_id` int(11) NOT NULL,
  PRIMARY KEY (`id`),
  KEY `collection_item_collection_id` (`collection_id`),
  KEY `collection_item_item_id` (`item_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `item_group` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `item_id` int(11) NOT NULL,
  `group_id` int(11) NOT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `subject` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `name` varchar(255) CHARACTER SET utf8 COLLATE utf8_general_ci NOT NULL,
  `address` varchar(255) DEFAULT NULL,
  `phone` varchar(45) DEFAULT NULL,
  `code` varchar(45) DEFAULT NULL,
  `vat` varchar(45) DEFAULT NULL,
  `flags` int(11) DEFAULT NULL,
  `remote_id` int(11) DEFAULT NULL,
  `version` int(11) DEFAULT NULL,
  `property` text DEFAULT NULL,
  `due_days` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `subject__code` (`code`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `subject_graph` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `layer` varchar(45) NOT NULL,
  `parent_id` int(11) NOT NULL,
  `child_id` int(11) NOT NULL,
  `name` varchar(45) DEFAULT NULL,
  `weight` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `subject_graph_parent_id` (`parent_id`),
  KEY `subject_graph_child_id` (`child_id`),
  CONSTRAINT `subject_graph_parent_id_fk` FOREIGN KEY (`parent_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `subject_graph_child_id_fk` FOREIGN KEY (`child_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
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
  PRIMARY KEY (`id`),
  KEY `card__subject_id` (`subject_id`),
  KEY `card__code` (`code`),
  KEY `card__vendor_id` (`vendor_id`),
  CONSTRAINT `card_vendor_id_fk` FOREIGN KEY (`vendor_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `card__subject_id_fk` FOREIGN KEY (`subject_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `item_stock` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `item_id` int(11) NOT NULL,
  `subject_id` int(11) NOT NULL,
  `quantity` decimal(10,2) NOT NULL,
  `size` varchar(20) DEFAULT NULL,
  `color` varchar(50) DEFAULT NULL,
  `produced` datetime DEFAULT NULL,
  `expires` datetime DEFAULT NULL,
  `batch` varchar(20) DEFAULT NULL,
  `dot` varchar(4) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `item_stock_variant` (`item_id`, `subject_id`, `size`, `color`),
  KEY `stock_subject_id` (`subject_id`),
  KEY `stock_size` (`size`),
  KEY `stock_color` (`color`),
  CONSTRAINT `stock_item_id_fk` FOREIGN KEY (`item_id`) REFERENCES `item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `stock_subject_id_fk` FOREIGN KEY (`subject_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `contact` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `name` varchar(255) NOT NULL,
  `identity_number` varchar(20) DEFAULT NULL,
  `identity_card` varchar(20) DEFAULT NULL,
  `phone` varchar(45) DEFAULT NULL,
  `email` varchar(45) DEFAULT NULL,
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
  `valid_from` date DEFAULT NULL,
  `valid_until` date DEFAULT NULL,
  `version` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `discount__item_id` (`item_id`),
  KEY `discount__collection_id` (`collection_id`)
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
  `active` int(11) NOT NULL DEFAULT 1,
  `version` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `user__username` (`username`),
  UNIQUE KEY `user__email` (`email`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8 COLLATE=utf8_bin;

CREATE TABLE `shift` (
  `id` bigint(20) NOT NULL AUTO_INCREMENT,
  `number` int(11) DEFAULT NULL,
  `user_id` int(11) NOT NULL,
  `start` datetime NOT NULL,
  `end` datetime DEFAULT NULL,
  `confirm_login` tinyint(4) NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`),
  KEY `shift__user_id` (`user_id`),
  CONSTRAINT `shift__user_id_fk` FOREIGN KEY (`user_id`) REFERENCES `user` (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8 COLLATE=utf8_bin;

CREATE TABLE `document_type` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `name` varchar(45) NOT NULL,
  `type` varchar(45) NOT NULL,
  `customer` int(11) NOT NULL DEFAULT 0,
  `stock` int(11) NOT NULL DEFAULT 0,
  `payment` int(11) NOT NULL DEFAULT 0,
  `code` int(11) NOT NULL DEFAULT 0,
  `report` int(11) NOT NULL DEFAULT 0,
  `fiscal` int(11) NOT NULL DEFAULT 0,
  `sync` int(11) NOT NULL DEFAULT 0,
  `contact` int(11) NOT NULL DEFAULT 0,
  `installment` int(11) NOT NULL DEFAULT 0,
  `price` int(11) NOT NULL DEFAULT 0,
  `note` varchar(4000) DEFAULT NULL,
  `active` int(11) NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
INSERT INTO `document_type` (`id`, `name`, `type`, `report`, `note`, `active`) VALUES
  (1, 'RAČUN - OTPREMNICA', 'invoice', 1, '', 1),
  (2, 'RAČUN BEZ PDV-A', 'invoice-tax-free', 2, 'Kupac je na osnovu cl. 25 stav 1 tacka 8 Zakona o PDV-u oslobodjen pdv-a na osnovu identifikacione kartice', 1),
  (3, 'POVRAT OD KUPCA', 'return', 2, NULL, 1),
  (4, 'PREDRAČUN', 'estimate', 0, NULL, 1),
  (5, 'POPIS', 'inventory', 0, NULL, 1),
  (7, 'REVERS', 'trial', 0, NULL, 1);
UPDATE `document_type` SET `stock` = 2 WHERE `id` = 5;
UPDATE `document_type` SET `code` = 7 WHERE `id` = 7;

CREATE TABLE `payment_type` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `name` varchar(20) NOT NULL,
  `fiscal_id` int(11) DEFAULT NULL,
  `terminal` tinyint(1) NOT NULL DEFAULT 0,
  `reference` tinyint(1) NOT NULL DEFAULT 0,
  `client` tinyint(1) NOT NULL DEFAULT 0,
  `contact` tinyint(1) NOT NULL DEFAULT 0,
  `remote_id` int(11) DEFAULT NULL,
  `guarantor` int(11) NOT NULL DEFAULT 0,
  `change` int(11) NOT NULL DEFAULT 0,
  `active` tinyint(4) NOT NULL DEFAULT 1,
  `due_date` int(11) NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
INSERT INTO `payment_type` (`id`, `name`, `fiscal_id`, `change`) VALUES
  (1, 'Gotovina', 1, 1), (2, 'Kartica', 2, 0), (3, 'Virman', 4, 0);

CREATE TABLE `fiscal_closure` (
  `id` bigint(20) NOT NULL AUTO_INCREMENT,
  `company_id` int(11) NULL,
  `closure` varchar(255) DEFAULT '0',
  `deposit` decimal(10,2) NULL,
  `total` decimal(10,2) DEFAULT 0,
  `started_at` datetime NULL,
  `closed_at` datetime NULL,
  PRIMARY KEY (`id`),
  KEY `fiscal__company_id_fk` (`company_id`),
  CONSTRAINT `fiscal__company_id_fk` FOREIGN KEY (`company_id`) REFERENCES `subject` (`id`) ON DELETE RESTRICT ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `document` (
  `id` bigint(20) NOT NULL AUTO_INCREMENT,
  `type` varchar(40) DEFAULT NULL,
  `type_id` int(11) NOT NULL DEFAULT 1,
  `number` int(11) DEFAULT NULL,
  `code` varchar(45) DEFAULT NULL,
  `shift_id` bigint(20) DEFAULT NULL,
  `user_id` int(11) DEFAULT NULL,
  `company_id` int(11) DEFAULT NULL,
  `customer_id` int(11) DEFAULT NULL,
  `supplier_id` int(11) DEFAULT NULL,
  `guarantor_id` int(11) DEFAULT NULL,
  `contact_id` int(11) DEFAULT NULL,
  `description` varchar(255) CHARACTER SET utf8 COLLATE utf8_bin DEFAULT NULL,
  `issue_date` datetime NOT NULL,
  `note` varchar(4000) DEFAULT NULL,
  `status` varchar(20) DEFAULT NULL,
  `fiscal_closure_id` bigint(20) DEFAULT NULL,
  `remote_id` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `document__code` (`code`),
  KEY `document__customer_id` (`customer_id`),
  KEY `document__shift_id` (`shift_id`),
  KEY `document__supplier_id` (`supplier_id`),
  KEY `document__user_id` (`user_id`),
  KEY `document__number` (`number`),
  KEY `document__guarantor_id` (`guarantor_id`),
  KEY `document__company_id` (`company_id`),
  KEY `document_type` (`type`),
  KEY `document_type_id` (`type_id`),
  KEY `document_contact_id` (`contact_id`),
  KEY `document_fiscal_closure_id` (`fiscal_closure_id`),
  CONSTRAINT `document_type_id_fk` FOREIGN KEY (`type_id`) REFERENCES `document_type` (`id`),
  CONSTRAINT `document__shift_id_fk` FOREIGN KEY (`shift_id`) REFERENCES `shift` (`id`),
  CONSTRAINT `document__company_id_fk` FOREIGN KEY (`company_id`) REFERENCES `subject` (`id`),
  CONSTRAINT `document__customer_id_fk` FOREIGN KEY (`customer_id`) REFERENCES `subject` (`id`),
  CONSTRAINT `document_supplier_id_fk` FOREIGN KEY (`supplier_id`) REFERENCES `subject` (`id`) ON DELETE RESTRICT ON UPDATE CASCADE,
  CONSTRAINT `document__guarantor_id_fk` FOREIGN KEY (`guarantor_id`) REFERENCES `subject` (`id`),
  CONSTRAINT `document_contact_id_fk` FOREIGN KEY (`contact_id`) REFERENCES `contact` (`id`) ON DELETE SET NULL ON UPDATE CASCADE,
  CONSTRAINT `document_fiscal_closure_id_fk` FOREIGN KEY (`fiscal_closure_id`) REFERENCES `fiscal_closure` (`id`) ON DELETE SET NULL ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `payment` (
  `id` bigint(20) NOT NULL AUTO_INCREMENT,
  `document_id` bigint(20) NOT NULL,
  `payment_type_id` int(11) NOT NULL,
  `type` int(11) NOT NULL,
  `received` decimal(10,2) DEFAULT NULL,
  `price` decimal(10,2) NOT NULL,
  `reference` varchar(45) DEFAULT NULL,
  `guarantor_id` int(11) DEFAULT NULL,
  `due_date` datetime DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (`id`),
  KEY `payment__document_id` (`document_id`),
  KEY `payment__payment_type_id` (`payment_type_id`),
  KEY `payment_guarantor_id` (`guarantor_id`),
  CONSTRAINT `payment_guarantor_id_fk` FOREIGN KEY (`guarantor_id`) REFERENCES `subject` (`id`) ON DELETE SET NULL ON UPDATE CASCADE,
  CONSTRAINT `payment__payment_type_id_fk` FOREIGN KEY (`payment_type_id`) REFERENCES `payment_type` (`id`),
  CONSTRAINT `payment__document_id_fk` FOREIGN KEY (`document_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `access` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `access_id` int(11) NULL,
  `subject_id` int(11) NOT NULL,
  `user_id` int(11) NULL,
  `document_id` bigint(20) NULL,
  `gate_id` int(11) NULL,
  `enter_area_id` int(11) NULL,
  `leave_area_id` int(11) NULL,
  `access_time` datetime NOT NULL DEFAULT CURRENT_TIMESTAMP,
  `duration` int(11) NULL,
  PRIMARY KEY (`id`),
  KEY `access_subject_id` (`subject_id`),
  KEY `access_user_id` (`user_id`),
  KEY `access_document_id` (`document_id`),
  CONSTRAINT `access_subject_id_fk` FOREIGN KEY (`subject_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `access_document_id_fk` FOREIGN KEY (`document_id`) REFERENCES `document` (`id`) ON DELETE SET NULL ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `document_item` (
  `id` bigint(20) NOT NULL AUTO_INCREMENT,
  `document_id` bigint(20) NOT NULL,
  `item_stock_id` int(11) DEFAULT NULL,
  `item_id` int(11) DEFAULT NULL,
  `description` varchar(255) DEFAULT NULL,
  `quantity` decimal(10,2) NOT NULL,
  `size` varchar(20) DEFAULT NULL,
  `color` varchar(50) DEFAULT NULL,
  `batch` varchar(20) DEFAULT NULL,
  `dot` varchar(4) DEFAULT NULL,
  `produced` datetime DEFAULT NULL,
  `expires` datetime DEFAULT NULL,
  `price` decimal(10,2) NOT NULL,
  `discount` decimal(10,2) NOT NULL,
  `delivery` decimal(10,3) DEFAULT 0,
  `tax_id` int(11) DEFAULT NULL,
  `tax_percent` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `document_item__item_id` (`item_id`),
  KEY `document_item__document_id` (`document_id`),
  KEY `document_item__tax_id` (`tax_id`),
  KEY `document_item_item_stock_id` (`item_stock_id`),
  CONSTRAINT `document_id_fk0` FOREIGN KEY (`document_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `document_item__item_id_fk` FOREIGN KEY (`item_id`) REFERENCES `item` (`id`),
  CONSTRAINT `document_item__tax_id_fk` FOREIGN KEY (`tax_id`) REFERENCES `tax` (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `document_item_discount` (
  `id` bigint(20) NOT NULL AUTO_INCREMENT,
  `document_item_id` bigint(20) NOT NULL,
  `discount_id` int(11) NOT NULL,
  `name` varchar(255) CHARACTER SET utf8 COLLATE utf8_general_ci,
  `percent` decimal(10,2) NOT NULL,
  `amount` decimal(10,4) NOT NULL,
  PRIMARY KEY (`id`),
  KEY `document_item_discount__document_item_id` (`document_item_id`),
  KEY `document_item_discount__discount_id` (`discount_id`) USING BTREE,
  CONSTRAINT `document_item_discount__document_item_id_fk` FOREIGN KEY (`document_item_id`) REFERENCES `document_item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- A little of everything the patches carry along: groups with items, a
-- component setting with the older synchronisation address, a sale.
INSERT INTO `item` (`id`, `name`, `price`) VALUES (1, 'Kafa', 10), (2, 'Sok', 5);
INSERT INTO `collection` (`id`, `name`) VALUES (1, 'Pice'), (2, 'Topli napici');
INSERT INTO `collection_graph` (`parent_id`, `child_id`) VALUES (1, 2);
INSERT INTO `collection_item` (`collection_id`, `item_id`) VALUES (2, 1), (1, 2);
INSERT INTO `object` (`id`, `path`, `group`, `class`, `name`) VALUES (1, '/pos', 'Servisi', 'PosSync', 'Sinhronizacija');
INSERT INTO `object_property` (`object_id`, `name`, `value`) VALUES (1, 'url', 'https://pelkari.me/pelkari/xsync.php');
INSERT INTO `user` (`id`, `name`, `password_hash`) VALUES (1, 'admin', '');
INSERT INTO `document` (`id`, `type`, `type_id`, `issue_date`) VALUES (1, 'invoice', 1, '2019-06-01 10:00:00');
INSERT INTO `document_item` (`id`, `document_id`, `item_id`, `quantity`, `price`, `discount`, `tax_percent`) VALUES
  (1, 1, 1, 2, 10, 2, 21), (2, 1, 2, 0, 5, 0, 21);
INSERT INTO `subject` (`id`, `name`) VALUES (1, 'Kupac');
INSERT INTO `access` (`id`, `subject_id`, `gate_id`, `access_time`) VALUES (1, 1, 3, '2019-06-01 10:00:00');
INSERT INTO `item_stock` (`id`, `subject_id`, `item_id`, `quantity`) VALUES (7, 1, 1, 4);
