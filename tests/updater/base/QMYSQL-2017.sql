SET NAMES utf8;
-- The layout the first built-in schema step starts from (before
-- 20170710170324), with rows that every data-changing step acts on: the
-- steps run over it reach the layout the patch scripts start from.

CREATE TABLE `object` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `path` varchar(45) DEFAULT NULL,
  `pid` int(11) DEFAULT NULL,
  `group` varchar(45) NOT NULL,
  `class` varchar(45) NOT NULL,
  `name` varchar(45) NOT NULL,
  `active` int(11) NOT NULL DEFAULT 1,
  `config` text DEFAULT NULL,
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
  KEY `object_property__value` (`value`)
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
  PRIMARY KEY (`version`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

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
  `collection_id` int(11) DEFAULT NULL,
  `tax_id` int(11) DEFAULT NULL,
  `code` varchar(50) DEFAULT NULL,
  `bar_code` varchar(20) DEFAULT NULL,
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
  KEY `item__discount_id` (`discount_id`)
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
  `version` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `subject__code` (`code`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `card` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `vendor_id` int(11) NOT NULL,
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
  CONSTRAINT `card_vendor_id_fk` FOREIGN KEY (`vendor_id`) REFERENCES `subject` (`id`),
  CONSTRAINT `card__subject_id_fk` FOREIGN KEY (`subject_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `stock` (
  `item_id` int(11) NOT NULL,
  `subject_id` int(11) NOT NULL,
  `count` int(11) NOT NULL,
  PRIMARY KEY (`item_id`, `subject_id`),
  KEY `stock_subject_id` (`subject_id`),
  CONSTRAINT `stock_item_id_fk` FOREIGN KEY (`item_id`) REFERENCES `item` (`id`),
  CONSTRAINT `stock_subject_id_fk` FOREIGN KEY (`subject_id`) REFERENCES `subject` (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `document_contact` (
  `name` varchar(255) NOT NULL,
  `identity_number` varchar(20) DEFAULT NULL,
  `identity_card` varchar(20) DEFAULT NULL,
  `phone` varchar(45) DEFAULT NULL,
  `email` varchar(45) DEFAULT NULL,
  `address` varchar(255) DEFAULT NULL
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
  PRIMARY KEY (`id`),
  KEY `shift__user_id` (`user_id`),
  CONSTRAINT `shift__user_id_fk` FOREIGN KEY (`user_id`) REFERENCES `user` (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8 COLLATE=utf8_bin;

CREATE TABLE `payment_type` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `name` varchar(20) NOT NULL,
  `fiscal_id` int(11) DEFAULT NULL,
  `terminal` tinyint(1) NOT NULL DEFAULT 0,
  `reference` tinyint(1) NOT NULL DEFAULT 0,
  `client` tinyint(1) NOT NULL DEFAULT 0,
  `contact` tinyint(1) NOT NULL DEFAULT 0,
  `remote_id` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `fiscal_closure` (
  `id` bigint(20) NOT NULL AUTO_INCREMENT,
  `company_id` int(11) NULL,
  `closure` varchar(255) NOT NULL,
  `deposit` decimal(10,2) NULL,
  `total` decimal(10,2) NOT NULL,
  `closed_on` datetime NOT NULL,
  PRIMARY KEY (`id`),
  KEY `fiscal__company_id_fk` (`company_id`),
  CONSTRAINT `fiscal__company_id_fk` FOREIGN KEY (`company_id`) REFERENCES `subject` (`id`) ON DELETE RESTRICT ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `document` (
  `id` bigint(20) NOT NULL AUTO_INCREMENT,
  `type` varchar(20) NOT NULL DEFAULT 'invoice',
  `number` int(11) DEFAULT NULL,
  `code` varchar(45) DEFAULT NULL,
  `shift_id` bigint(20) DEFAULT NULL,
  `user_id` int(11) DEFAULT NULL,
  `company_id` int(11) DEFAULT NULL,
  `customer_id` int(11) DEFAULT NULL,
  `supplier_id` int(11) DEFAULT NULL,
  `guarantor_id` int(11) DEFAULT NULL,
  `description` varchar(100) DEFAULT NULL,
  `issue_date` datetime NOT NULL,
  `note` varchar(4000) DEFAULT NULL,
  `status` varchar(20) DEFAULT NULL,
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
  CONSTRAINT `document__shift_id_fk` FOREIGN KEY (`shift_id`) REFERENCES `shift` (`id`),
  CONSTRAINT `document__company_id_fk` FOREIGN KEY (`company_id`) REFERENCES `subject` (`id`),
  CONSTRAINT `document__customer_id_fk` FOREIGN KEY (`customer_id`) REFERENCES `subject` (`id`),
  CONSTRAINT `document_supplier_id_fk` FOREIGN KEY (`supplier_id`) REFERENCES `subject` (`id`),
  CONSTRAINT `document__guarantor_id_fk` FOREIGN KEY (`guarantor_id`) REFERENCES `subject` (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `payment` (
  `id` bigint(20) NOT NULL AUTO_INCREMENT,
  `document_id` bigint(20) NOT NULL,
  `payment_type_id` int(11) NOT NULL,
  `type` int(11) NOT NULL,
  `price` decimal(10,2) NOT NULL,
  `reference` varchar(45) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `payment__document_id` (`document_id`),
  KEY `payment__payment_type_id` (`payment_type_id`),
  CONSTRAINT `payment__payment_type_id_fk` FOREIGN KEY (`payment_type_id`) REFERENCES `payment_type` (`id`),
  CONSTRAINT `payment__document_id_fk` FOREIGN KEY (`document_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `document_item` (
  `id` bigint(20) NOT NULL AUTO_INCREMENT,
  `document_id` bigint(20) NOT NULL,
  `item_id` int(11) DEFAULT NULL,
  `description` varchar(255) DEFAULT NULL,
  `quantity` decimal(10,2) NOT NULL,
  `price` decimal(10,2) NOT NULL,
  `discount` decimal(10,2) NOT NULL,
  `tax_id` int(11) DEFAULT NULL,
  `tax_percent` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `document_item__item_id` (`item_id`),
  KEY `document_item__document_id` (`document_id`),
  KEY `document_item__tax_id` (`tax_id`),
  CONSTRAINT `document_item__item_id_fk` FOREIGN KEY (`item_id`) REFERENCES `item` (`id`),
  CONSTRAINT `document_item__tax_id_fk` FOREIGN KEY (`tax_id`) REFERENCES `tax` (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `document_item_discount` (
  `id` bigint(20) NOT NULL AUTO_INCREMENT,
  `document_item_id` bigint(20) NOT NULL,
  `discount_id` int(11) NOT NULL,
  `name` varchar(100) DEFAULT NULL,
  `percent` decimal(10,2) NOT NULL,
  `amount` decimal(10,4) NOT NULL,
  PRIMARY KEY (`id`),
  KEY `document_item_discount__document_item_id` (`document_item_id`),
  KEY `document_item_discount__discount_id` (`discount_id`) USING BTREE,
  CONSTRAINT `document_item_discount__document_item_id_fk` FOREIGN KEY (`document_item_id`) REFERENCES `document_item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Rows for every step that changes rows: closures whose start time comes
-- from the one before, contacts a document takes up by its id, the older
-- configuration text (an update address, a synchronisation address and a
-- store setting, an empty part and a method call), classes and signals that
-- are renamed, a setting whose component is gone, stock that the new key
-- drops, payment types whose switches are set, and the rows the patches
-- carry along after them. Payments come later (tst_stepcuts): the step that
-- gives them a due date sets the time it runs.
INSERT INTO `subject` (`id`, `name`, `code`) VALUES (1, 'Kupac', 'K1'), (2, 'Dobavljac', 'D1'), (4, 'Magacin', 'M4');
INSERT INTO `item` (`id`, `name`, `price`, `bar_code`) VALUES (1, 'Kafa', 10, '3870001'), (2, 'Sok', 5, NULL);
INSERT INTO `collection` (`id`, `name`) VALUES (1, 'Pice'), (2, 'Topli napici');
INSERT INTO `collection_graph` (`parent_id`, `child_id`) VALUES (1, 2);
INSERT INTO `collection_item` (`collection_id`, `item_id`) VALUES (2, 1), (1, 2);
INSERT INTO `stock` (`item_id`, `subject_id`, `count`) VALUES (1, 4, 3), (2, 4, 8);
INSERT INTO `card` (`id`, `vendor_id`, `subject_id`, `code`) VALUES (1, 2, 1, 'C-1');
INSERT INTO `fiscal_closure` (`id`, `company_id`, `closure`, `total`, `closed_on`) VALUES
  (1, 2, '1', 100, '2017-06-01 20:00:00'), (2, 2, '2', 150, '2017-06-02 20:00:00'), (3, 2, '3', 90, '2017-06-03 20:00:00');
INSERT INTO `document_contact` (`name`, `phone`) VALUES ('Petar', '067111'), ('Marko', '067222');
INSERT INTO `user` (`id`, `name`, `password_hash`) VALUES (1, 'admin', '');
INSERT INTO `shift` (`id`, `number`, `user_id`, `start`) VALUES (1, 1, 1, '2017-06-01 08:00:00');
INSERT INTO `document` (`id`, `type`, `number`, `shift_id`, `supplier_id`, `issue_date`, `description`) VALUES
  (1, 'invoice', 1, 1, 2, '2017-06-01 10:00:00', 'prvi'), (2, 'invoice', 2, 1, 2, '2017-06-01 11:00:00', NULL),
  (3, 'return', NULL, 1, NULL, '2017-06-02 09:00:00', NULL);
INSERT INTO `document_item` (`id`, `document_id`, `item_id`, `quantity`, `price`, `discount`, `tax_percent`) VALUES
  (1, 1, 1, 2, 10, 2, 21), (2, 1, 2, 0, 5, 0, 21), (3, 2, 2, 3, 5, 0, 21);
INSERT INTO `document_item_discount` (`document_item_id`, `discount_id`, `name`, `percent`, `amount`) VALUES
  (1, 1, NULL, 10, 2);
INSERT INTO `payment_type` (`id`, `name`, `fiscal_id`) VALUES (1, 'Gotovina', 1), (2, 'Kartica', 2), (3, 'Virman', 4);
INSERT INTO `object` (`id`, `path`, `group`, `class`, `name`, `config`) VALUES
  (1, '/pos', 'Servisi', 'PosSync', 'Sinhronizacija', 'url=https://pelkari.me/pelkari/sync.php;subjectId=4;;load()'),
  (2, '/updater', 'Gui', 'Updater', 'Update Manager', 'url=http://update.pelkari.me/update.php;update()'),
  (3, '/gate', 'Uredjaji', 'AccessControl', 'Rampa', NULL),
  (4, '/gate-form', 'Gui', 'AccessControlForm', 'Rampa', '');
INSERT INTO `object_property` (`object_id`, `name`, `value`) VALUES (3, 'interval', '500'), (99, 'zaboravljen', 'x');
INSERT INTO `object_connection` (`emiter_id`, `signal`, `receiver_id`, `slot`, `active`) VALUES
  ('/picker', '2itemSelected(ReceiptItem*)', '/retail', '1addReceiptItem(ReceiptItem*)', 1),
  ('/gate', '2opened()', '/gate-form', '1refresh()', 1);
