BEGIN TRANSACTION;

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
INSERT INTO `migration` (`version`, `apply_time`, `query`) VALUES ('20230210090000', 1, 'QSQLITE');

-- Master data: items, groups, barcodes, pictures, taxes, subjects, contacts,
-- discounts, fiscal results and report templates.

CREATE TABLE `tax` (
  `id` INTEGER NOT NULL PRIMARY KEY,
  `name` VARCHAR(45) NOT NULL COLLATE BINARY,
  `percent` FLOAT(10,2) NOT NULL,
  `tax_group` INT NOT NULL DEFAULT 0,
  `version` INT DEFAULT NULL
);

CREATE TABLE `tax_exempt` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `code` VARCHAR(25) DEFAULT NULL,
  `name` VARCHAR(255) DEFAULT NULL
);

CREATE TABLE `identity_type` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `code` TEXT(50) DEFAULT NULL,
  `name` TEXT(250) NOT NULL,
  `description` VARCHAR(255) DEFAULT NULL,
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
  `icon` VARCHAR(255) DEFAULT NULL,
  `html` VARCHAR(4000) DEFAULT NULL,
  `discount_id` INT DEFAULT NULL,
  `fiscal_id` INT DEFAULT NULL,
  `fiscal_name` VARCHAR(45) DEFAULT NULL,
  `warranty` VARCHAR(45) DEFAULT NULL,
  `flags` INTEGER DEFAULT NULL,
  `status_id` INT DEFAULT 1
);
CREATE UNIQUE INDEX `item__code` ON `item` (`code`);
CREATE INDEX `item__tax_id` ON `item` (`tax_id`);
CREATE INDEX `item__collection_id` ON `item` (`collection_id`);
CREATE INDEX `item__discount_id` ON `item` (`discount_id`);
CREATE INDEX `item__type_id` ON `item` (`type_id`);

CREATE TABLE `item_barcode` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `item_id` INT NOT NULL,
  `barcode` VARCHAR(255) NOT NULL COLLATE NOCASE,
  `quantity` FLOAT(10,3) NOT NULL DEFAULT '1.000',
  `version` INT DEFAULT NULL,
  `package` INT NOT NULL DEFAULT '0',
  CONSTRAINT `item_barcode__item_id_fk` FOREIGN KEY (`item_id`) REFERENCES `item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX `item_barcode__item_id` ON `item_barcode` (`item_id`);
CREATE UNIQUE INDEX `item_barcode__barcode` ON `item_barcode` (`barcode`);

CREATE TABLE `item_graph` (
  `id` INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  `layer` VARCHAR(45) NOT NULL COLLATE BINARY,
  `parent_id` INT DEFAULT NULL,
  `child_id` INT DEFAULT NULL,
  `name` VARCHAR(255) DEFAULT NULL COLLATE BINARY,
  `weight` FLOAT(0,0) DEFAULT 1,
  `version` INT DEFAULT NULL,
  CONSTRAINT `item_graph__parent_id_fk` FOREIGN KEY (`parent_id`) REFERENCES `item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `item_graph__child_id_fk` FOREIGN KEY (`child_id`) REFERENCES `item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX `item_graph__child_id` ON `item_graph` (`child_id` DESC);
CREATE INDEX `item_graph__parent_id` ON `item_graph` (`parent_id` DESC);

-- Free name/value pairs of an item (entry-ticket charging lists among them).
CREATE TABLE `item_property` (
  `id` INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  `item_id` INT NOT NULL,
  `name` VARCHAR(20) NOT NULL,
  `value` VARCHAR(50) DEFAULT NULL,
  CONSTRAINT `item_property__item_id_fk` FOREIGN KEY (`item_id`) REFERENCES `item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE UNIQUE INDEX `item_property__item_name` ON `item_property` (`item_id`, `name`);

CREATE TABLE `file` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `name` VARCHAR(255) NOT NULL,
  `mime` VARCHAR(100) DEFAULT NULL,
  `size` INT NOT NULL DEFAULT 0,
  `data` BLOB DEFAULT NULL,
  `path` VARCHAR(255) NOT NULL,
  `modified` DATETIME DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')),
  `version` INT DEFAULT NULL,
  `updated` INT DEFAULT NULL
);

CREATE TABLE `item_image` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `item_id` INT NOT NULL,
  `file_id` INT DEFAULT NULL,
  `sort` INT DEFAULT NULL,
  `version` INT DEFAULT NULL,
  CONSTRAINT `item_image__item_id_fk` FOREIGN KEY (`item_id`) REFERENCES `item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `item_image__file_id_fk` FOREIGN KEY (`file_id`) REFERENCES `file` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX `item_image__item_id` ON `item_image` (`item_id`);
CREATE INDEX `item_image__file_id` ON `item_image` (`file_id`);

CREATE TABLE `subject` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `type_id` INT DEFAULT NULL,
  `type` VARCHAR(45) DEFAULT NULL,
  `name` VARCHAR(255) NOT NULL COLLATE NOCASE,
  `address` VARCHAR(255) DEFAULT NULL,
  `phone` VARCHAR(45) DEFAULT NULL,
  `identity_type_id` INT DEFAULT NULL,
  `code` VARCHAR(45) DEFAULT NULL,
  `vat` VARCHAR(45) DEFAULT NULL,
  `due_days` INT DEFAULT NULL,
  `property` TEXT DEFAULT NULL,
  `status` VARCHAR(45) DEFAULT 'aktivan',
  `version` INT DEFAULT NULL,
  `remote_id` INT DEFAULT NULL,
  CONSTRAINT `subject__identity_type_id_fk` FOREIGN KEY (`identity_type_id`) REFERENCES `identity_type` (`id`) ON DELETE SET NULL ON UPDATE CASCADE
);
CREATE UNIQUE INDEX `subject__code` ON `subject` (`code`);
CREATE INDEX `subject__identity_type_id` ON `subject` (`identity_type_id`);

CREATE TABLE `property` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `table` VARCHAR(45) NOT NULL,
  `key` INT NOT NULL,
  `name` VARCHAR(45) NOT NULL,
  `value` VARCHAR(45) NOT NULL
);
CREATE INDEX `property__table_key` ON `property` (`table`, `key`);

CREATE TABLE `subject_graph` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `layer` VARCHAR(45) NOT NULL COLLATE BINARY,
  `parent_id` INT DEFAULT NULL,
  `child_id` INT DEFAULT NULL,
  `name` VARCHAR(255) DEFAULT NULL,
  `weight` INT DEFAULT NULL,
  `version` INT DEFAULT NULL,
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
  `valid_from` DATETIME DEFAULT NULL,
  `remote_id` INT DEFAULT NULL,
  `version` INT DEFAULT NULL,
  CONSTRAINT `card__vendor_id_fk` FOREIGN KEY (`vendor_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `card__subject_id_fk` FOREIGN KEY (`subject_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX `card__subject_id` ON `card` (`subject_id`);
CREATE INDEX `card__code` ON `card` (`code`);
CREATE INDEX `card__vendor_id` ON `card` (`vendor_id`);

CREATE TABLE `country` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `name` VARCHAR(255) NOT NULL COLLATE BINARY,
  `iso_alpha_2` VARCHAR(2) NOT NULL,
  `iso_alpha_3` VARCHAR(3) NOT NULL
);
CREATE UNIQUE INDEX `country__iso_alpha_2` ON `country` (`iso_alpha_2`);
CREATE UNIQUE INDEX `country__iso_alpha_3` ON `country` (`iso_alpha_3`);

CREATE TABLE `city` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `country_id` INT NOT NULL,
  `name` VARCHAR(255) NOT NULL COLLATE BINARY,
  CONSTRAINT `city__country_id_fk` FOREIGN KEY (`country_id`) REFERENCES `country` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX `city__country_id` ON `city` (`country_id` DESC);

CREATE TABLE `address` (
  `id` INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  `subject_id` INT DEFAULT NULL,
  `country_id` INT NOT NULL,
  `city_id` INT NOT NULL,
  `address` VARCHAR(255) NOT NULL COLLATE NOCASE,
  `name` VARCHAR(45) NOT NULL COLLATE NOCASE,
  CONSTRAINT `address__city_id_fk` FOREIGN KEY (`city_id`) REFERENCES `city` (`id`) ON DELETE RESTRICT ON UPDATE RESTRICT,
  CONSTRAINT `address__country_id_fk` FOREIGN KEY (`country_id`) REFERENCES `country` (`id`) ON DELETE RESTRICT ON UPDATE RESTRICT,
  CONSTRAINT `address__subject_id_fk` FOREIGN KEY (`subject_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);

CREATE TABLE `delivery_type` (
  `id` INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  `name` VARCHAR(45) NOT NULL COLLATE NOCASE,
  `version` INT DEFAULT NULL
);

CREATE TABLE `item_stock` (
  `id` INT NOT NULL,
  `type_flag` INT DEFAULT NULL,
  `subject_id` INT NOT NULL,
  `item_id` INT NOT NULL,
  `size` VARCHAR(20) DEFAULT NULL COLLATE NOCASE,
  `color` VARCHAR(50) DEFAULT NULL COLLATE NOCASE,
  `quantity` FLOAT(10, 3) NOT NULL,
  `produced` DATETIME DEFAULT NULL,
  `expires` DATETIME DEFAULT NULL,
  `batch` VARCHAR(20) DEFAULT NULL COLLATE NOCASE,
  `dot` VARCHAR(4) DEFAULT NULL COLLATE NOCASE,
  `version` INT DEFAULT NULL,
  `location_id` INT,
  CONSTRAINT `item_stock__item_id_fk` FOREIGN KEY (`item_id`) REFERENCES `item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `item_stock__subject_id_fk` FOREIGN KEY (`subject_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX `item_stock__item_id_fk` ON `item_stock` (`item_id` DESC);
CREATE INDEX `item_stock__subject_id_fk` ON `item_stock` (`subject_id` DESC);
CREATE UNIQUE INDEX `item_stock__id` ON `item_stock` (`id`);

CREATE TABLE `contact` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `subject_id` INT DEFAULT NULL,
  `name` VARCHAR(255) NOT NULL COLLATE NOCASE,
  `identity_number` VARCHAR(20) DEFAULT NULL,
  `identity_card` VARCHAR(20) DEFAULT NULL,
  `phone` VARCHAR(45) DEFAULT NULL,
  `email` VARCHAR(45) DEFAULT NULL,
  `approval_number` VARCHAR(45) DEFAULT NULL,
  `address_id` INT DEFAULT NULL,
  `city_id` INT DEFAULT NULL,
  `country_id` INT DEFAULT NULL,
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
  `reference` VARCHAR(45) DEFAULT NULL COLLATE NOCASE,
  `version` INT DEFAULT NULL,
  `deleted` INT NOT NULL DEFAULT 0
);
CREATE INDEX `discount__item_id` ON `discount` (`item_id`);
CREATE INDEX `discount__collection_id` ON `discount` (`collection_id`);

CREATE TABLE `fiscal` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `type_id` BIGINT DEFAULT NULL,
  `document_id` BIGINT DEFAULT NULL,
  `reference_id` BIGINT DEFAULT NULL,
  `issue_date` DATETIME DEFAULT NULL,
  `subsequent` VARCHAR(255) DEFAULT NULL,
  `company` VARCHAR(255) DEFAULT NULL,
  `store` VARCHAR(255) DEFAULT NULL,
  `device` VARCHAR(255) DEFAULT NULL,
  `software` VARCHAR(255) DEFAULT NULL,
  `number` VARCHAR(255) DEFAULT NULL,
  `amount` FLOAT(10,2) DEFAULT NULL,
  `signature` VARCHAR(255) DEFAULT NULL,
  `url` VARCHAR(255) DEFAULT NULL,
  `fiscal_date` DATETIME DEFAULT NULL,
  `code` VARCHAR(255) DEFAULT NULL,
  `user` VARCHAR(255) DEFAULT NULL,
  `error` VARCHAR(1000) DEFAULT NULL,
  `invoice_type` VARCHAR(255) DEFAULT NULL,
  `corrective_type` VARCHAR(255) DEFAULT NULL,
  CONSTRAINT `fiscal__reference_id_fk` FOREIGN KEY (`reference_id`) REFERENCES `fiscal` (`id`) ON DELETE RESTRICT ON UPDATE CASCADE,
  CONSTRAINT `fiscal__document_id_fk` FOREIGN KEY (`document_id`) REFERENCES `document` (`id`) ON DELETE RESTRICT ON UPDATE CASCADE
);
CREATE INDEX `fiscal__document_id` ON `fiscal` (`document_id`);
CREATE INDEX `fiscal__reference_id` ON `fiscal` (`reference_id`);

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
  `flags` INT NOT NULL DEFAULT 0,
  `visible` INT NOT NULL DEFAULT 1,
  `active` INT NOT NULL DEFAULT 1,
  `home_id` INT NOT NULL DEFAULT 1,
  `version` INT DEFAULT NULL,
  `password_bcrypt` INT DEFAULT NULL,
  `remember_token` VARCHAR(100) DEFAULT NULL COLLATE BINARY,
  `created_at` TIMESTAMP NULL DEFAULT NULL,
  `updated_at` TIMESTAMP NULL DEFAULT NULL,
  `email_verified_at` TIMESTAMP NULL DEFAULT NULL
);
CREATE UNIQUE INDEX `user__username` ON `user` (`username` DESC);
CREATE UNIQUE INDEX `user__email` ON `user` (`email` DESC);
CREATE INDEX `user__home_id` ON `user` (`home_id` DESC);

CREATE TABLE `shift` (
  `id` INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  `number` INT DEFAULT NULL,
  `user_id` INTEGER NOT NULL,
  `confirm_login` SMALLINT NOT NULL DEFAULT 0,
  `start` DATETIME NOT NULL,
  `end` DATETIME DEFAULT NULL,
  `remote_id` INT DEFAULT NULL,
  `remote_version` INT DEFAULT NULL,
  `active_user_id` INT NULL,
  `till` VARCHAR(64) DEFAULT NULL COLLATE BINARY,
  CONSTRAINT `shift__user_id_fk` FOREIGN KEY (`user_id`) REFERENCES `user` (`id`) ON DELETE RESTRICT ON UPDATE RESTRICT
);
CREATE INDEX `shift__user_id` ON `shift` (`user_id` DESC);
CREATE INDEX `shift__till` ON `shift` (`till`);

CREATE TABLE `shift_user` (
  `id` INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  `shift_id` INTEGER NOT NULL,
  `user_id` INT NOT NULL,
  CONSTRAINT `shift__user_shift_id_fk` FOREIGN KEY (`shift_id`) REFERENCES `shift` (`id`) ON DELETE RESTRICT ON UPDATE RESTRICT,
  CONSTRAINT `shift__user_user_id_fk` FOREIGN KEY (`user_id`) REFERENCES `user` (`id`) ON DELETE RESTRICT ON UPDATE RESTRICT
);
CREATE INDEX `shift_user__shift_id` ON `shift_user` (`shift_id` DESC);
CREATE INDEX `shift_user__user_id` ON `shift_user` (`user_id` DESC);

-- Document types, payments, installments, fiscal periods and access events
-- of a document. The tables that point at `document` get their foreign key
-- to it where `document` is created.
CREATE TABLE `document_type` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `name` VARCHAR(45) NOT NULL COLLATE NOCASE,
  `type` VARCHAR(45) NOT NULL COLLATE NOCASE,
  `customer` INT NOT NULL,
  `stock` INT NOT NULL,
  `item` INT NOT NULL DEFAULT 1,
  `payment` INT NOT NULL,
  `code` INT NOT NULL,
  `report` INT NOT NULL,
  `fiscal` INT NOT NULL,
  `sync` INT NOT NULL,
  `contact` INT DEFAULT 0,
  `installment` INT DEFAULT 0,
  `price` INT DEFAULT 0,
  `note` VARCHAR(4000) DEFAULT NULL COLLATE NOCASE,
  `active` INT DEFAULT 0,
  `exempt` INT NOT NULL DEFAULT 0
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
  `installment` SMALLINT NOT NULL DEFAULT 0,
  `change` SMALLINT NOT NULL DEFAULT 0,
  `remote_id` INT DEFAULT NULL,
  `due_date` SMALLINT DEFAULT 0,
  `sole` INT NOT NULL DEFAULT 0,
  `version` INT DEFAULT NULL
);

CREATE TABLE `payment_terminal` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `subject_id` INT DEFAULT NULL,
  `name` VARCHAR(255) NOT NULL COLLATE NOCASE,
  `version` INT DEFAULT NULL,
  `deleted` SMALLINT NOT NULL DEFAULT 0
);
CREATE INDEX `payment_terminal__subject_id` ON `payment_terminal` (`subject_id`);

CREATE TABLE `payment` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `document_id` INTEGER NOT NULL,
  `terminal_id` INT DEFAULT NULL,
  `guarantor_id` INT DEFAULT NULL,
  `payment_type_id` INT NOT NULL,
  `type` INT NOT NULL,
  `received` FLOAT(10, 2) DEFAULT NULL,
  `price` FLOAT(10, 2) NOT NULL,
  `reference` VARCHAR(45) DEFAULT NULL COLLATE BINARY,
  `due_date` DATETIME DEFAULT NULL,
  CONSTRAINT `payment__guarantor_id_fk` FOREIGN KEY (`guarantor_id`) REFERENCES `subject` (`id`) ON DELETE RESTRICT ON UPDATE RESTRICT,
  CONSTRAINT `payment__payment_type_id_fk` FOREIGN KEY (`payment_type_id`) REFERENCES `payment_type` (`id`) ON DELETE RESTRICT ON UPDATE RESTRICT,
  CONSTRAINT `payment__terminal_id_fk` FOREIGN KEY (`terminal_id`) REFERENCES `payment_terminal` (`id`) ON DELETE RESTRICT ON UPDATE RESTRICT,
  CONSTRAINT `payment__document_id_fk` FOREIGN KEY (`document_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX `payment__document_id` ON `payment` (`document_id` DESC);
CREATE INDEX `payment__terminal_id` ON `payment` (`terminal_id` DESC);
CREATE INDEX `payment__payment_type_id` ON `payment` (`payment_type_id` DESC);
CREATE INDEX `payment__guarantor_id` ON `payment` (`guarantor_id` DESC);

CREATE TABLE `installment` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `document_id` INTEGER NOT NULL,
  `due_date` DATETIME NOT NULL,
  `amount` FLOAT(10, 2) NOT NULL,
  `payment_date` DATE DEFAULT NULL,
  `note` VARCHAR(256) DEFAULT NULL COLLATE BINARY,
  CONSTRAINT `installment__document_id_fk` FOREIGN KEY (`document_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX `installment__document_id` ON `installment` (`document_id`);

CREATE TABLE `fiscal_closure` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `company_id` INT DEFAULT NULL,
  `supplier_id` INT DEFAULT NULL,
  `closure` VARCHAR(255) DEFAULT NULL,
  `deposit` FLOAT(10, 2) DEFAULT NULL,
  `total` FLOAT(10, 2) DEFAULT NULL,
  `started_at` DATETIME DEFAULT NULL,
  `closed_at` DATETIME DEFAULT NULL,
  `withdrawal` DECIMAL(10, 2),
  `residual` DECIMAL(10, 2),
  CONSTRAINT `fiscal_closure__supplier_id_fk` FOREIGN KEY (`supplier_id`) REFERENCES `subject` (`id`) ON DELETE RESTRICT ON UPDATE CASCADE,
  CONSTRAINT `fiscal_closure__company_id_fk` FOREIGN KEY (`company_id`) REFERENCES `subject` (`id`) ON DELETE RESTRICT ON UPDATE CASCADE
);

CREATE TABLE `access` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `access_id` INTEGER DEFAULT NULL,
  `subject_id` INT DEFAULT NULL,
  `document_id` INTEGER DEFAULT NULL,
  `checkpoint_id` INT DEFAULT NULL,
  `user_id` INT DEFAULT NULL,
  `enter_area_id` INT DEFAULT NULL,
  `leave_area_id` INT DEFAULT NULL,
  `access_time` TIMESTAMP NOT NULL,
  `session` INT DEFAULT NULL,
  `boot_offset` INT DEFAULT NULL,
  `granted` INT DEFAULT NULL,
  `remote_id` INT DEFAULT NULL,
  `duration` INT DEFAULT NULL,
  `card_type` VARCHAR(45) DEFAULT NULL COLLATE NOCASE,
  `card_code` VARCHAR(45) DEFAULT NULL COLLATE NOCASE,
  `card_id` INT DEFAULT NULL,
  `choice_id` INT DEFAULT NULL,
  `permission_id` INT DEFAULT NULL,
  CONSTRAINT `access__access_id_fk` FOREIGN KEY (`access_id`) REFERENCES `access` (`id`),
  CONSTRAINT `access__subject_id_fk` FOREIGN KEY (`subject_id`) REFERENCES `subject` (`id`),
  CONSTRAINT `access__checkpoint_id_fk` FOREIGN KEY (`checkpoint_id`) REFERENCES `subject` (`id`),
  CONSTRAINT `access__user_id_fk` FOREIGN KEY (`user_id`) REFERENCES `subject` (`id`),
  CONSTRAINT `access__enter_area_id_fk` FOREIGN KEY (`enter_area_id`) REFERENCES `subject` (`id`),
  CONSTRAINT `access__leave_area_id_fk` FOREIGN KEY (`leave_area_id`) REFERENCES `subject` (`id`),
  CONSTRAINT `access__document_id_fk` FOREIGN KEY (`document_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX `access__subject_id` ON `access` (`subject_id`);
CREATE INDEX `access__subject_id_granted_id` ON `access` (`subject_id`, `granted`, `id`);
CREATE INDEX `access__document_id` ON `access` (`document_id`);
CREATE INDEX `access__id` ON `access` (`access_id` DESC);
CREATE INDEX `access__enter_area_id` ON `access` (`enter_area_id`);
CREATE INDEX `access__leave_area_id` ON `access` (`leave_area_id`);
CREATE INDEX `access__checkpoint_id` ON `access` (`checkpoint_id`);
CREATE INDEX `access__user_id` ON `access` (`user_id`);
CREATE INDEX `access__card_id` ON `access` (`card_id`);
CREATE INDEX `access__access_time` ON `access` (`access_time`);

-- Documents: the document row, its relations, refund and correction
-- reasons, and the yearly number counters.
CREATE TABLE `document_option` (
  `id` INTEGER PRIMARY KEY NOT NULL,
  `document_type_id` INT DEFAULT NULL,
  `name` VARCHAR(100) NOT NULL COLLATE NOCASE,
  `version` INT DEFAULT NULL,
  CONSTRAINT `document_option__document_type_id_fk` FOREIGN KEY (`document_type_id`) REFERENCES `document_type` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX `document_option__document_type_id` ON `document_option` (`document_type_id`);

CREATE TABLE `document` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `document_id` BIGINT DEFAULT NULL,
  `type` VARCHAR(40) DEFAULT NULL,
  `type_id` INT DEFAULT NULL,
  `document_option_id` INT DEFAULT NULL,
  `number` INT DEFAULT NULL,
  `code` VARCHAR(45) DEFAULT NULL,
  `shift_id` BIGINT DEFAULT NULL,
  `user_id` INT DEFAULT NULL,
  `company_id` INT DEFAULT NULL,
  `customer_id` INT DEFAULT NULL,
  `supplier_id` INT DEFAULT NULL,
  `guarantor_id` INT DEFAULT NULL,
  `contact_id` INT DEFAULT NULL,
  `delivery_date` DATETIME DEFAULT NULL,
  `delivery_type_id` INT DEFAULT NULL,
  `delivery_address_id` INT DEFAULT NULL,
  `description` VARCHAR(255) DEFAULT NULL,
  `issue_date` DATETIME NOT NULL,
  `receipt_date` DATETIME DEFAULT NULL,
  `due_date` DATETIME DEFAULT NULL,
  `payment_date` DATETIME DEFAULT NULL,
  `note` VARCHAR(4000) DEFAULT NULL,
  `status` VARCHAR(20) DEFAULT NULL,
  `fiscal_id` INT DEFAULT NULL,
  `fiscal_closure_id` BIGINT DEFAULT NULL,
  `remote_id` INT DEFAULT NULL,
  `tax_exempt_id` INT DEFAULT NULL,
  `location_id` INT DEFAULT NULL,
  `active` INT DEFAULT NULL,
  `driver_id` INT DEFAULT NULL,
  `vehicle_id` INT DEFAULT NULL,
  `trailer_id` INT DEFAULT NULL,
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
CREATE INDEX `document__document_option_id` ON `document` (`document_option_id`);
CREATE INDEX `document__document_id` ON `document` (`document_id`);
CREATE INDEX `document__tax_exempt_id` ON `document` (`tax_exempt_id`);
CREATE INDEX `document__location_id` ON `document` (`location_id`);
CREATE INDEX `document__type_id_issue_date` ON `document` (`type_id`, `issue_date`);
CREATE INDEX `document__issue_date` ON `document` (`issue_date`);
CREATE INDEX `document__remote_id` ON `document` (`remote_id`);

CREATE TABLE `document_graph` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `parent_id` BIGINT NOT NULL,
  `child_id` BIGINT DEFAULT NULL,
  `layer` VARCHAR(255) NOT NULL,
  `name` VARCHAR(255) NOT NULL,
  `weight` FLOAT NOT NULL,
  `version` INT NOT NULL,
  CONSTRAINT `document_graph__parent_id_fk` FOREIGN KEY (`parent_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `document_graph__child_id_fk` FOREIGN KEY (`child_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX `document_graph__child_id` ON `document_graph` (`child_id`);
CREATE INDEX `document_graph__parent_id` ON `document_graph` (`parent_id`);

-- The last number given per type code and issue year: its row is the lock
-- that lets one till at a time draw a number inside its save.
CREATE TABLE `document_number` (
  `code` INT NOT NULL,
  `year` INT NOT NULL,
  `number` INT NOT NULL DEFAULT 0,
  PRIMARY KEY (`code`, `year`)
);

-- A sale whose fiscalization is under way: written with the sale's number
-- before the fiscalizer is asked, removed with the fiscal result. A row
-- left by a stopped program is settled at the next start. `later` is 1 for
-- a sale stored closed and fiscalized later, 2 for one stored marked deleted
-- and fiscalized later, 0 for one its completion stored open with the mark:
-- the status the result expects to find (a row found otherwise then was
-- changed by something else meanwhile).
CREATE TABLE `fiscal_pending` (
  `document_id` INTEGER PRIMARY KEY NOT NULL,
  `till` VARCHAR(64) NOT NULL,
  `started_at` DATETIME NOT NULL,
  `reference` VARCHAR(255) DEFAULT NULL,
  `later` SMALLINT DEFAULT NULL,
  CONSTRAINT `fiscal_pending__document_id_fk` FOREIGN KEY (`document_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX `fiscal_pending__till` ON `fiscal_pending` (`till`);

-- Document lines and the discounts applied to them. `document_id` points
-- at `document`, whose foreign key is added where that table is created.

CREATE TABLE `document_item` (
  `id` INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  `pid` INTEGER DEFAULT NULL,
  `user_id` INT DEFAULT NULL,
  `document_id` INTEGER NOT NULL,
  `item_stock_id` INT DEFAULT NULL,
  `item_id` INT DEFAULT NULL,
  `bundle_item_id` INT DEFAULT NULL,
  `description` VARCHAR(255) DEFAULT NULL COLLATE NOCASE,
  `quantity` DECIMAL(10,3) NOT NULL,
  `size` VARCHAR(20) DEFAULT NULL COLLATE BINARY,
  `color` VARCHAR(50) DEFAULT NULL COLLATE BINARY,
  `serial` VARCHAR(50) DEFAULT NULL,
  `batch` VARCHAR(20) DEFAULT NULL COLLATE BINARY,
  `dot` VARCHAR(4) DEFAULT NULL COLLATE BINARY,
  `produced` DATETIME DEFAULT NULL,
  `expires` DATETIME DEFAULT NULL,
  `price` FLOAT(10, 2) NOT NULL,
  `discount` FLOAT(10, 2) NOT NULL,
  `delivery` DECIMAL(10,3) NOT NULL DEFAULT 0,
  `tax_id` INT DEFAULT NULL,
  `tax_percent` INT DEFAULT NULL,
  `tax_amount` FLOAT(10, 2) NOT NULL DEFAULT 0,
  `tax_exempt_id` INT DEFAULT NULL,
  `discount_percent` DECIMAL(10,2) NOT NULL DEFAULT 0,
  `total` DECIMAL(10,4) NOT NULL DEFAULT 0,
  CONSTRAINT `document_item__document_id_fk` FOREIGN KEY (`document_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `document_item__user_id_fk` FOREIGN KEY (`user_id`) REFERENCES `user` (`id`),
  CONSTRAINT `document_item__item_id_fk` FOREIGN KEY (`item_id`) REFERENCES `item` (`id`),
  CONSTRAINT `document_item__bundle_item_id_fk` FOREIGN KEY (`bundle_item_id`) REFERENCES `item` (`id`),
  CONSTRAINT `document_item__tax_id_fk` FOREIGN KEY (`tax_id`) REFERENCES `tax` (`id`),
  CONSTRAINT `document_item__tax_exempt_id_fk` FOREIGN KEY (`tax_exempt_id`) REFERENCES `tax_exempt` (`id`)
);
CREATE INDEX `document_item__item_id` ON `document_item` (`item_id`);
CREATE INDEX `document_item__document_id` ON `document_item` (`document_id`);
CREATE INDEX `document_item__pid` ON `document_item` (`pid`);
CREATE INDEX `document_item__tax_id` ON `document_item` (`tax_id`);
CREATE INDEX `document_item__item_stock_id` ON `document_item` (`item_stock_id`);
CREATE INDEX `document_item__user_id` ON `document_item` (`user_id`);
CREATE INDEX `document_item__bundle_item_id` ON `document_item` (`bundle_item_id`);
CREATE INDEX `document_item__tax_exempt_id` ON `document_item` (`tax_exempt_id`);

CREATE TABLE `document_item_discount` (
  `id` INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  `document_item_id` INTEGER NOT NULL,
  `discount_id` INT NOT NULL,
  `name` VARCHAR(255) NOT NULL COLLATE NOCASE,
  `percent` FLOAT(10, 2) NOT NULL,
  `amount` FLOAT(10 , 4) NOT NULL,
  `reference` VARCHAR(45) DEFAULT NULL COLLATE NOCASE,
  `apply` INT DEFAULT NULL,
  CONSTRAINT `document_item_discount__document_item_id_fk` FOREIGN KEY (`document_item_id`) REFERENCES `document_item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX `document_item_discount__document_item_id` ON `document_item_discount` (`document_item_id` DESC);
CREATE INDEX `document_item_discount__discount_id` ON `document_item_discount` (`discount_id` DESC);

-- Named values kept across restarts (value loggers): a name per variable
-- and every stored state of it with the time of the write. The newest row
-- is the value at the next start.

CREATE TABLE `variable` (
  `id` INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  `name` VARCHAR(45) NOT NULL COLLATE BINARY
);
CREATE UNIQUE INDEX `variable__name` ON `variable` (`name`);

CREATE TABLE `variable_record` (
  `id` INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  `variable_id` INT NOT NULL,
  `record_date` DATETIME NOT NULL,
  `value` FLOAT(0, 0) DEFAULT NULL,
  CONSTRAINT `variable_record__variable_id_fk` FOREIGN KEY (`variable_id`) REFERENCES `variable` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX `variable_record__variable_id` ON `variable_record` (`variable_id`);

-- The older packet-port layer: packet ports, the names of their kinds and
-- the concentrators that share one port among eight channels, with the
-- rows the layer starts from.
CREATE TABLE `Portovi` (
  `ID` INTEGER PRIMARY KEY,
  `VrstaID` INTEGER DEFAULT 1,
  `Opis` VARCHAR(30),
  `Adresa` VARCHAR(30),
  `Port` INTEGER DEFAULT 4001,
  `Baud` INTEGER DEFAULT 9600,
  `DataBits` INTEGER DEFAULT 8,
  `Parity` INTEGER DEFAULT 0,
  `StopBits` INTEGER DEFAULT 0,
  `FlowControl` INTEGER DEFAULT 0
);
INSERT INTO `Portovi` (`ID`, `VrstaID`, `Opis`, `Adresa`, `Port`) VALUES
  (0, 5, 'Terminal', '127.0.0.1', 22),
  (1, 2, 'COM1-9600', 'COM1', 4001),
  (2, 3, 'TCP-201', '192.168.1.201', 4201),
  (3, 4, 'UDP-201', '192.168.1.201', 4201);

CREATE TABLE `PortoviVrste` (
  `ID` INTEGER PRIMARY KEY,
  `Vrsta` VARCHAR(30)
);
INSERT INTO `PortoviVrste` (`ID`, `Vrsta`) VALUES
  (0, 'NULL'), (1, 'LPT'), (2, 'RS232'), (3, 'TCP-IP'), (4, 'UDP'), (5, 'Terminal');

CREATE TABLE `PortoviMux` (
  `ID` INTEGER PRIMARY KEY,
  `VrstaID` INTEGER DEFAULT 1,
  `Opis` VARCHAR(30),
  `MasterID` INTEGER,
  `Slave0ID` INTEGER,
  `Slave1ID` INTEGER,
  `Slave2ID` INTEGER,
  `Slave3ID` INTEGER,
  `Slave4ID` INTEGER,
  `Slave5ID` INTEGER,
  `Slave6ID` INTEGER,
  `Slave7ID` INTEGER
);

COMMIT;
