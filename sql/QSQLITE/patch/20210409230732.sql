CREATE TABLE IF NOT EXISTS `tax_exempt` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `code` VARCHAR(25) DEFAULT NULL,
  `name` VARCHAR(255) DEFAULT NULL
);
CREATE TABLE IF NOT EXISTS `fiscal` (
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
CREATE INDEX IF NOT EXISTS `fiscal__document_id` ON `fiscal` (`document_id`);
CREATE INDEX IF NOT EXISTS `fiscal__reference_id` ON `fiscal` (`reference_id`);
-- a second run finds this done already
ALTER TABLE `document` ADD COLUMN `fiscal_id` INT DEFAULT NULL;
