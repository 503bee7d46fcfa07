CREATE TABLE IF NOT EXISTS `installment` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `document_id` INTEGER NOT NULL,
  `due_date` DATETIME NOT NULL,
  `amount` FLOAT(10, 2) NOT NULL,
  `payment_date` DATE DEFAULT NULL,
  `note` VARCHAR(256) DEFAULT NULL COLLATE BINARY,
  CONSTRAINT `installment__document_id_fk` FOREIGN KEY (`document_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX IF NOT EXISTS `installment__document_id` ON `installment` (`document_id`);
-- a second run finds this done already
ALTER TABLE `document` ADD COLUMN `due_date` DATETIME DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `document` ADD COLUMN `payment_date` DATETIME DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `payment_type` ADD COLUMN `installment` SMALLINT NOT NULL DEFAULT 0;
