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
INSERT INTO `migration` (`version`, `apply_time`, `query`) VALUES ('20220922001357', 1, 'QSQLITE');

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

CREATE TABLE `file` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `name` VARCHAR(255) NOT NULL,
  `mime` VARCHAR(100) DEFAULT NULL,
  `size` INT NOT NULL DEFAULT 0,
  `data` BLOB DEFAULT NULL,
  `path` VARCHAR(255) NOT NULL,
  `modified` DATETIME DEFAULT CURRENT_TIMESTAMP,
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
  CONSTRAINT `fiscal__reference_id_fk` FOREIGN KEY (`reference_id`) REFERENCES `fiscal` (`id`) ON DELETE RESTRICT ON UPDATE CASCADE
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

COMMIT;
