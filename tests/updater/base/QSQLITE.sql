CREATE TABLE `object` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `path` VARCHAR(45) DEFAULT NULL COLLATE BINARY,
  `pid` INT DEFAULT NULL,
  `group` VARCHAR(45) NOT NULL COLLATE BINARY,
  `class` VARCHAR(45) NOT NULL COLLATE BINARY,
  `name` VARCHAR(45) NOT NULL COLLATE BINARY,
  `active` INT NOT NULL DEFAULT 1
);
CREATE INDEX `object__pid` ON `object` (`pid`);
CREATE UNIQUE INDEX `object__path` ON `object` (`path`);

CREATE TABLE `object_property` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `object_id` INT NOT NULL,
  `name` VARCHAR(45) NOT NULL,
  `value` VARCHAR(250) NOT NULL,
  CONSTRAINT `object_property__object_id_fk` FOREIGN KEY (`object_id`) REFERENCES `object` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX `object_property__object_id` ON `object_property` (`object_id`);
CREATE INDEX `object_property__name` ON `object_property` (`name`);
CREATE INDEX `object_property__value` ON `object_property` (`value`);

CREATE TABLE `object_connection` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `emiter_id` VARCHAR(45) NOT NULL,
  `signal` VARCHAR(50) NOT NULL,
  `receiver_id` VARCHAR(45) NOT NULL,
  `slot` VARCHAR(50) NOT NULL,
  `active` INT NOT NULL
);
CREATE INDEX `object_connection__emiter_id` ON `object_connection` (`emiter_id`);
CREATE INDEX `object_connection__receiver_id` ON `object_connection` (`receiver_id`);

CREATE TABLE `object_graph` (
  `id` INT NOT NULL PRIMARY KEY,
  `layer` VARCHAR(45) NOT NULL,
  `parent_id` INT DEFAULT NULL,
  `child_id` INT DEFAULT NULL,
  `name` VARCHAR(45) DEFAULT NULL,
  `weight` INT DEFAULT NULL,
  CONSTRAINT `object_graph__parent_id_fk` FOREIGN KEY (`parent_id`) REFERENCES `object` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `object_graph__child_id_fk` FOREIGN KEY (`child_id`) REFERENCES `object` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX `object_graph__parent_id` ON `object_graph` (`parent_id`);
CREATE INDEX `object_graph__child_id` ON `object_graph` (`child_id`);

CREATE TABLE `sequence` (
  `name` CHAR(45) NOT NULL PRIMARY KEY,
  `value` INTEGER NOT NULL DEFAULT 0,
  `increment` INT NOT NULL DEFAULT 1
);

CREATE TABLE `migration` (
  `version` VARCHAR(180) NOT NULL COLLATE NOCASE PRIMARY KEY,
  `apply_time` INT DEFAULT NULL,
  `query` VARCHAR(4000) DEFAULT NULL COLLATE NOCASE
);
INSERT INTO `migration` (`version`, `apply_time`, `query`) VALUES ('20190614055457', 1560484497000, 'QSQLITE');

-- Master data: items, groups, barcodes, pictures, taxes, subjects, contacts,
-- discounts, fiscal results and report templates.

CREATE TABLE `tax` (
  `id` INTEGER NOT NULL PRIMARY KEY,
  `name` VARCHAR(45) NOT NULL COLLATE BINARY,
  `percent` FLOAT(10,2) NOT NULL,
  `tax_group` INT NOT NULL DEFAULT 0,
  `version` INT DEFAULT NULL
);



CREATE TABLE `item` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `type_id` INT NOT NULL DEFAULT 1,
  `collection_id` INT DEFAULT NULL,
  `tax_id` INT DEFAULT NULL,
  `code` VARCHAR(50) DEFAULT NULL,
  `bar_code` VARCHAR(20) DEFAULT NULL,
  `part_number` VARCHAR(255) DEFAULT NULL,
  `name` VARCHAR(255) DEFAULT NULL COLLATE NOCASE,
  `description` TEXT DEFAULT NULL,
  `measure` VARCHAR(10) DEFAULT NULL,
  `price` FLOAT DEFAULT NULL,
  `version` INT DEFAULT NULL,
  `discount_id` INT DEFAULT NULL,
  `fiscal_id` INT DEFAULT NULL,
  `fiscal_name` VARCHAR(45) DEFAULT NULL,
  `flags` INTEGER DEFAULT NULL
);
CREATE UNIQUE INDEX `item__code` ON `item` (`code`);
CREATE INDEX `item__tax_id` ON `item` (`tax_id`);
CREATE INDEX `item__collection_id` ON `item` (`collection_id`);
CREATE INDEX `item__discount_id` ON `item` (`discount_id`);
CREATE INDEX `item__type_id` ON `item` (`type_id`);





CREATE TABLE `subject` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `name` VARCHAR(255) NOT NULL COLLATE NOCASE,
  `address` VARCHAR(255) DEFAULT NULL,
  `phone` VARCHAR(45) DEFAULT NULL,
  `code` VARCHAR(45) DEFAULT NULL,
  `vat` VARCHAR(45) DEFAULT NULL,
  `flags` INT DEFAULT NULL,
  `due_days` INT DEFAULT NULL,
  `property` TEXT DEFAULT NULL,
  `version` INT DEFAULT NULL,
  `remote_id` INT DEFAULT NULL
);
CREATE UNIQUE INDEX `subject__code` ON `subject` (`code`);


CREATE TABLE `subject_graph` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `layer` VARCHAR(45) NOT NULL COLLATE BINARY,
  `parent_id` INT DEFAULT NULL,
  `child_id` INT DEFAULT NULL,
  `name` VARCHAR(255) DEFAULT NULL,
  `weight` INT DEFAULT NULL,
  CONSTRAINT `subject_graph__parent_id_fk` FOREIGN KEY (`parent_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `subject_graph__child_id_fk` FOREIGN KEY (`child_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX `subject_graph__parent_id` ON `subject_graph` (`parent_id`);
CREATE INDEX `subject_graph__child_id` ON `subject_graph` (`child_id`);

CREATE TABLE `card` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `vendor_id` INT DEFAULT NULL,
  `subject_id` INT DEFAULT NULL,
  `code` VARCHAR(45) NOT NULL COLLATE NOCASE,
  `type` VARCHAR(45) NOT NULL DEFAULT 'barcode' COLLATE NOCASE,
  `name` VARCHAR(255) DEFAULT NULL COLLATE NOCASE,
  `pin` VARCHAR(45) DEFAULT NULL COLLATE NOCASE,
  `valid_until` DATETIME DEFAULT NULL,
  CONSTRAINT `card__vendor_id_fk` FOREIGN KEY (`vendor_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `card__subject_id_fk` FOREIGN KEY (`subject_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX `card__subject_id` ON `card` (`subject_id`);
CREATE INDEX `card__code` ON `card` (`code`);
CREATE INDEX `card__vendor_id` ON `card` (`vendor_id`);






CREATE TABLE `contact` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `name` VARCHAR(255) NOT NULL COLLATE NOCASE,
  `identity_number` VARCHAR(20) DEFAULT NULL,
  `identity_card` VARCHAR(20) DEFAULT NULL,
  `phone` VARCHAR(45) DEFAULT NULL,
  `email` VARCHAR(45) DEFAULT NULL,
  `address` VARCHAR(255) DEFAULT NULL
);

CREATE TABLE `discount` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `item_id` INT DEFAULT NULL,
  `collection_id` INT DEFAULT NULL,
  `name` VARCHAR(255) NOT NULL COLLATE NOCASE,
  `type` VARCHAR(10) DEFAULT NULL COLLATE NOCASE,
  `edit` INT NOT NULL DEFAULT 1,
  `percent` FLOAT(10,2) DEFAULT NULL,
  `amount` FLOAT(10,2) DEFAULT NULL,
  `quantity` FLOAT(10,3) NOT NULL DEFAULT 0,
  `valid_from` DATE DEFAULT NULL,
  `valid_until` DATE DEFAULT NULL,
  `version` INT DEFAULT NULL
);
CREATE INDEX `discount__item_id` ON `discount` (`item_id`);
CREATE INDEX `discount__collection_id` ON `discount` (`collection_id`);


CREATE TABLE `report` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `type` VARCHAR(45) NOT NULL,
  `code` VARCHAR(45) NOT NULL,
  `name` VARCHAR(255) NOT NULL,
  `path` VARCHAR(255) NOT NULL
);

CREATE TABLE `user` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `name` VARCHAR(45) DEFAULT NULL COLLATE BINARY,
  `username` VARCHAR(50) DEFAULT NULL COLLATE BINARY,
  `password_hash` VARCHAR(32) NOT NULL COLLATE BINARY,
  `email` VARCHAR(50) DEFAULT NULL COLLATE BINARY,
  `active` INT NOT NULL DEFAULT 1,
  `version` INT DEFAULT NULL
);
CREATE UNIQUE INDEX `user__username` ON `user` (`username` DESC);
CREATE UNIQUE INDEX `user__email` ON `user` (`email` DESC);

CREATE TABLE `shift` (
  `id` INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  `number` INT DEFAULT NULL,
  `user_id` INTEGER NOT NULL,
  `confirm_login` SMALLINT NOT NULL DEFAULT 0,
  `start` DATETIME NOT NULL,
  `end` DATETIME DEFAULT NULL,
  CONSTRAINT `shift__user_id_fk` FOREIGN KEY (`user_id`) REFERENCES `user` (`id`) ON DELETE RESTRICT ON UPDATE RESTRICT
);
CREATE INDEX `shift__user_id` ON `shift` (`user_id` DESC);


-- Document types, payments, installments, fiscal periods and access events
-- of a document. The tables that point at `document` get their foreign key
-- to it where `document` is created.
CREATE TABLE `document_type` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `name` VARCHAR(45) NOT NULL COLLATE NOCASE,
  `type` VARCHAR(45) NOT NULL COLLATE NOCASE,
  `customer` INT NOT NULL,
  `stock` INT NOT NULL,
  `payment` INT NOT NULL,
  `code` INT NOT NULL,
  `report` INT NOT NULL,
  `fiscal` INT NOT NULL,
  `sync` INT NOT NULL,
  `contact` INT DEFAULT 0,
  `installment` INT DEFAULT 0,
  `price` INT DEFAULT 0,
  `note` VARCHAR(4000) DEFAULT NULL COLLATE NOCASE,
  `active` INT DEFAULT 0
);

CREATE TABLE `payment_type` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `name` VARCHAR(20) NOT NULL COLLATE NOCASE,
  `active` SMALLINT NOT NULL DEFAULT 1,
  `fiscal_id` INT DEFAULT NULL,
  `terminal` SMALLINT NOT NULL DEFAULT 0,
  `reference` SMALLINT NOT NULL DEFAULT 0,
  `client` SMALLINT NOT NULL DEFAULT 0,
  `guarantor` SMALLINT NOT NULL DEFAULT 0,
  `contact` SMALLINT NOT NULL DEFAULT 0,
  `change` SMALLINT NOT NULL DEFAULT 0,
  `remote_id` INT DEFAULT NULL,
  `due_date` SMALLINT DEFAULT 0
);


CREATE TABLE `payment` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `document_id` INTEGER NOT NULL,
  `guarantor_id` INT DEFAULT NULL,
  `payment_type_id` INT NOT NULL,
  `type` INT NOT NULL,
  `received` FLOAT(10, 2) DEFAULT NULL,
  `price` FLOAT(10, 2) NOT NULL,
  `reference` VARCHAR(45) DEFAULT NULL COLLATE BINARY,
  `due_date` DATETIME DEFAULT NULL,
  CONSTRAINT `payment__guarantor_id_fk` FOREIGN KEY (`guarantor_id`) REFERENCES `subject` (`id`) ON DELETE RESTRICT ON UPDATE RESTRICT,
  CONSTRAINT `payment__payment_type_id_fk` FOREIGN KEY (`payment_type_id`) REFERENCES `payment_type` (`id`) ON DELETE RESTRICT ON UPDATE RESTRICT,
  CONSTRAINT `payment__document_id_fk` FOREIGN KEY (`document_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX `payment__document_id` ON `payment` (`document_id` DESC);
CREATE INDEX `payment__payment_type_id` ON `payment` (`payment_type_id` DESC);
CREATE INDEX `payment__guarantor_id` ON `payment` (`guarantor_id` DESC);


CREATE TABLE `fiscal_closure` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `company_id` INT DEFAULT NULL,
  `closure` VARCHAR(255) DEFAULT NULL,
  `deposit` FLOAT(10, 2) DEFAULT NULL,
  `total` FLOAT(10, 2) DEFAULT NULL,
  `started_at` DATETIME DEFAULT NULL,
  `closed_at` DATETIME DEFAULT NULL,
  CONSTRAINT `fiscal_closure__company_id_fk` FOREIGN KEY (`company_id`) REFERENCES `subject` (`id`) ON DELETE RESTRICT ON UPDATE CASCADE
);


-- Documents: the document row, its relations, refund and correction
-- reasons, and the yearly number counters.

CREATE TABLE `document` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `type` VARCHAR(40) DEFAULT NULL,
  `type_id` INT DEFAULT NULL,
  `number` INT DEFAULT NULL,
  `code` VARCHAR(45) DEFAULT NULL,
  `shift_id` BIGINT DEFAULT NULL,
  `user_id` INT DEFAULT NULL,
  `company_id` INT DEFAULT NULL,
  `customer_id` INT DEFAULT NULL,
  `supplier_id` INT DEFAULT NULL,
  `guarantor_id` INT DEFAULT NULL,
  `contact_id` INT DEFAULT NULL,
  `description` VARCHAR(255) DEFAULT NULL,
  `issue_date` DATETIME NOT NULL,
  `note` VARCHAR(4000) DEFAULT NULL,
  `status` VARCHAR(20) DEFAULT NULL,
  `fiscal_closure_id` BIGINT DEFAULT NULL,
  `remote_id` INT DEFAULT NULL,
  CONSTRAINT `document__shift_id_fk` FOREIGN KEY (`shift_id`) REFERENCES `shift` (`id`),
  CONSTRAINT `document__company_id_fk` FOREIGN KEY (`company_id`) REFERENCES `subject` (`id`),
  CONSTRAINT `document__customer_id_fk` FOREIGN KEY (`customer_id`) REFERENCES `subject` (`id`),
  CONSTRAINT `document__supplier_id_fk` FOREIGN KEY (`supplier_id`) REFERENCES `subject` (`id`),
  CONSTRAINT `document__guarantor_id_fk` FOREIGN KEY (`guarantor_id`) REFERENCES `subject` (`id`),
  CONSTRAINT `document__contact_id_fk` FOREIGN KEY (`contact_id`) REFERENCES `contact` (`id`),
  CONSTRAINT `document__fiscal_closure_id_fk` FOREIGN KEY (`fiscal_closure_id`) REFERENCES `fiscal_closure` (`id`) ON DELETE SET NULL
);
CREATE UNIQUE INDEX `document__code` ON `document` (`code`);
CREATE INDEX `document__customer_id` ON `document` (`customer_id`);
CREATE INDEX `document__shift_id` ON `document` (`shift_id`);
CREATE INDEX `document__supplier_id` ON `document` (`supplier_id`);
CREATE INDEX `document__user_id` ON `document` (`user_id`);
CREATE INDEX `document__number` ON `document` (`number`);
CREATE INDEX `document__guarantor_id` ON `document` (`guarantor_id`);
CREATE INDEX `document__company_id` ON `document` (`company_id`);
CREATE INDEX `document__type` ON `document` (`type`);
CREATE INDEX `document__type_id` ON `document` (`type_id`);
CREATE INDEX `document__contact_id` ON `document` (`contact_id`);
CREATE INDEX `document__fiscal_closure_id` ON `document` (`fiscal_closure_id`);


-- The last number given per type code and issue year: its row is the lock
-- that lets one till at a time draw a number inside its save.

-- Document lines and the discounts applied to them. `document_id` points
-- at `document`, whose foreign key is added where that table is created.

CREATE TABLE `document_item` (
  `id` INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  `document_id` INTEGER NOT NULL,
  `item_stock_id` INT DEFAULT NULL,
  `item_id` INT DEFAULT NULL,
  `description` VARCHAR(255) DEFAULT NULL COLLATE NOCASE,
  `quantity` DECIMAL(10,3) NOT NULL,
  `size` VARCHAR(20) DEFAULT NULL COLLATE BINARY,
  `color` VARCHAR(50) DEFAULT NULL COLLATE BINARY,
  `batch` VARCHAR(20) DEFAULT NULL COLLATE BINARY,
  `dot` VARCHAR(4) DEFAULT NULL COLLATE BINARY,
  `produced` DATETIME DEFAULT NULL,
  `expires` DATETIME DEFAULT NULL,
  `price` FLOAT(10, 2) NOT NULL,
  `discount` FLOAT(10, 2) NOT NULL,
  `delivery` DECIMAL(10,3) NOT NULL DEFAULT 0,
  `tax_id` INT DEFAULT NULL,
  `tax_percent` INT DEFAULT NULL,
  CONSTRAINT `document_item__document_id_fk` FOREIGN KEY (`document_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `document_item__item_id_fk` FOREIGN KEY (`item_id`) REFERENCES `item` (`id`),
  CONSTRAINT `document_item__tax_id_fk` FOREIGN KEY (`tax_id`) REFERENCES `tax` (`id`)
);
CREATE INDEX `document_item__item_id` ON `document_item` (`item_id`);
CREATE INDEX `document_item__document_id` ON `document_item` (`document_id`);
CREATE INDEX `document_item__tax_id` ON `document_item` (`tax_id`);
CREATE INDEX `document_item__item_stock_id` ON `document_item` (`item_stock_id`);

CREATE TABLE `document_item_discount` (
  `id` INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  `document_item_id` INTEGER NOT NULL,
  `discount_id` INT NOT NULL,
  `name` VARCHAR(255) NOT NULL COLLATE NOCASE,
  `percent` FLOAT(10, 2) NOT NULL,
  `amount` FLOAT(10 , 4) NOT NULL,
  CONSTRAINT `document_item_discount__document_item_id_fk` FOREIGN KEY (`document_item_id`) REFERENCES `document_item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX `document_item_discount__document_item_id` ON `document_item_discount` (`document_item_id` DESC);
CREATE INDEX `document_item_discount__discount_id` ON `document_item_discount` (`discount_id` DESC);


CREATE TABLE `collection` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `name` VARCHAR(255) NOT NULL COLLATE NOCASE,
  `icon` VARCHAR(255) DEFAULT NULL,
  `version` INT DEFAULT NULL
);

CREATE TABLE `collection_graph` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `parent_id` INT NOT NULL,
  `child_id` INT NOT NULL
);

CREATE TABLE `collection_item` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `collection_id` INT NOT NULL,
  `item_id` INT NOT NULL
);

CREATE TABLE `item_group` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `item_id` INT NOT NULL,
  `group_id` INT NOT NULL
);

CREATE TABLE `item_stock` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `subject_id` INT NOT NULL,
  `item_id` INT NOT NULL,
  `size` VARCHAR(20) DEFAULT NULL COLLATE NOCASE,
  `color` VARCHAR(50) DEFAULT NULL COLLATE NOCASE,
  `quantity` FLOAT(10, 3) NOT NULL,
  `produced` DATETIME DEFAULT NULL,
  `expires` DATETIME DEFAULT NULL,
  `batch` VARCHAR(20) DEFAULT NULL COLLATE NOCASE,
  `dot` VARCHAR(4) DEFAULT NULL COLLATE NOCASE,
  CONSTRAINT `item_stock__item_id_fk` FOREIGN KEY (`item_id`) REFERENCES `item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `item_stock__subject_id_fk` FOREIGN KEY (`subject_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE UNIQUE INDEX `item_stock__variant` ON `item_stock` (`item_id`, `subject_id`, `size`, `color`);
CREATE INDEX `item_stock__subject_id_fk` ON `item_stock` (`subject_id` DESC);

CREATE TABLE `access` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `access_id` INTEGER DEFAULT NULL,
  `subject_id` INT NOT NULL,
  `user_id` INT DEFAULT NULL,
  `document_id` INTEGER DEFAULT NULL,
  `gate_id` INT DEFAULT NULL,
  `enter_area_id` INT DEFAULT NULL,
  `leave_area_id` INT DEFAULT NULL,
  `access_time` TIMESTAMP NOT NULL,
  `duration` INT DEFAULT NULL,
  CONSTRAINT `access__subject_id_fk` FOREIGN KEY (`subject_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `access__document_id_fk` FOREIGN KEY (`document_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX `access__subject_id` ON `access` (`subject_id`);
CREATE INDEX `access__document_id` ON `access` (`document_id`);

INSERT INTO `document_type` (`id`, `name`, `type`, `customer`, `stock`, `payment`, `code`, `report`, `fiscal`, `sync`, `note`, `active`) VALUES
  (1, 'RAČUN - OTPREMNICA', 'invoice', 0, 0, 0, 0, 1, 0, 0, '', 1),
  (2, 'RAČUN BEZ PDV-A', 'invoice-tax-free', 0, 0, 0, 0, 2, 0, 0, 'Kupac je na osnovu cl. 25 stav 1 tacka 8 Zakona o PDV-u oslobodjen pdv-a na osnovu identifikacione kartice', 1),
  (3, 'POVRAT OD KUPCA', 'return', 0, 0, 0, 0, 2, 0, 0, NULL, 1),
  (4, 'PREDRAČUN', 'estimate', 0, 0, 0, 0, 0, 0, 0, NULL, 1),
  (5, 'POPIS', 'inventory', 0, 2, 0, 0, 0, 0, 0, NULL, 1),
  (7, 'REVERS', 'trial', 0, 0, 0, 7, 0, 0, 0, NULL, 1);
INSERT INTO `payment_type` (`id`, `name`, `fiscal_id`, `change`) VALUES
  (1, 'Gotovina', 1, 1), (2, 'Kartica', 2, 0), (3, 'Virman', 4, 0);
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
