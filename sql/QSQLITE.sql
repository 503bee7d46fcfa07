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
