CREATE TABLE IF NOT EXISTS `document_option` (
  `id` INTEGER PRIMARY KEY NOT NULL,
  `document_type_id` INT DEFAULT NULL,
  `name` VARCHAR(100) NOT NULL COLLATE NOCASE,
  `version` INT DEFAULT NULL,
  CONSTRAINT `document_option__document_type_id_fk` FOREIGN KEY (`document_type_id`) REFERENCES `document_type` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX IF NOT EXISTS `document_option__document_type_id` ON `document_option` (`document_type_id`);
-- a second run finds this done already
ALTER TABLE `document` ADD COLUMN `document_id` BIGINT DEFAULT NULL;
CREATE INDEX IF NOT EXISTS `document__document_id` ON `document` (`document_id`);
-- a second run finds this done already
ALTER TABLE `document` ADD COLUMN `document_option_id` INT DEFAULT NULL;
CREATE INDEX IF NOT EXISTS `document__document_option_id` ON `document` (`document_option_id`);
